/*
 * Loads the Chronel shared library from the application directory and resolves its TimeT2Array
 * entry. Any step that fails is logged, shown to the user through ctx.Host and ends with
 * TFatalError, so a caller gets either a usable binding or an exception. The binding owns the
 * library handle and closes it when destroyed.
 */
#include "session/chronel_binding.h"

#include <dlfcn.h>

#include <filesystem>

#include "session/file_log.h"
#include "session/session_context.h"
#include "session/session_error.h"
#include "session/shared_library.h"

namespace kalmet {
namespace {

constexpr const char* kCaption = "Ошибка!";

[[noreturn]] void Fail(const SessionContext& ctx, const std::string& message) {
  ctx.Host.Report(message, kCaption);
  throw TFatalError(message);
}

}  // namespace

std::unique_ptr<TChronelBinding> TChronelBinding::Bind(const SessionContext& ctx) {
  const std::string path = ctx.sAppPath + kFileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    WriteLog("Библиотека " + path + " не найдена.");
    Fail(ctx, std::string("Библиотека ") + kFileName + " не найдена.\r" + kCannotGoOn);
  }
  // RTLD_NOW resolves all of the library's symbols here, so a missing dependency fails at load
  // rather than at the first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const std::string error = DlError();
    WriteLog("LoadLibrary error: " + error);
    Fail(ctx, "LoadLibrary error: " + error + "\r" + kCannotGoOn);
  }
  std::string error;
  auto fn = reinterpret_cast<TimeT2ArrayFn>(DlSymbol(handle, "TimeT2Array", error));
  if (!fn) {
    WriteLog("Load TimeT2Array() error: " + error);
    dlclose(handle);
    Fail(ctx, "Load TimeT2Array() error: " + error + "\r" + kCannotGoOn);
  }
  return std::unique_ptr<TChronelBinding>(new TChronelBinding(handle, fn));
}

TChronelBinding::~TChronelBinding() {
  dlclose(handle_);
}

}  // namespace kalmet
