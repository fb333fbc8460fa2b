/*
 * Binds seven journal functions, either from a shared library opened with dlopen or from pointers
 * handed to Attach, and forwards each Journal* call to them only while the binding is loaded. Load
 * and Attach both begin with Unload, so binding again first calls the previous binding's Destroy
 * and closes its handle. Every Load failure logs its cause under kPrefix, leaves the binding
 * unloaded and sets error to a message followed by a carriage return and kCannotGoOn. JournalOpen
 * keeps the library's error word for OpenError.
 */
#include "journal/trelbo_binding.h"

#include <dlfcn.h>

#include <filesystem>

#include "session/file_log.h"
#include "session/session_error.h"
#include "session/shared_library.h"

namespace kalmet {
namespace {

constexpr const char* kPrefix = "[TTrelbo.Create] ";

// Resolves one function; on failure logs and sets the user's message.
template <typename Fn>
bool Resolve(void* handle, const char* name, const char* failureText, Fn& fn, std::string& error) {
  std::string cause;
  // DlSymbol fills cause when the symbol is missing; fn is null in that case, and that is what the
  // check below tests.
  fn = reinterpret_cast<Fn>(DlSymbol(handle, name, cause));
  if (fn) return true;
  // The log gets the failure text plus cause; error gets the same text, a carriage return and
  // kCannotGoOn, the shape every Load failure uses.
  const std::string text = failureText + cause;
  WriteLog(kPrefix + text);
  error = text + "\r" + kCannotGoOn;
  return false;
}

}  // namespace

TTrelbo::~TTrelbo() {
  Unload();
}

void TTrelbo::Unload() {
  // Destroy runs only when all functions were bound, and before dlclose while the library's code
  // is still mapped; an Attach binding has no handle_ to close.
  if (loaded_) fn_.Destroy();
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  loaded_ = false;
  // Clearing fn_ drops pointers into a closed library; the Journal* wrappers test loaded_, not the
  // pointers.
  fn_ = TEntryPoints();
}

bool TTrelbo::Attach(const TEntryPoints& functions) {
  Unload();
  // A set with any null entry is refused, so loaded_ true means all seven can be called; the
  // earlier binding is already unloaded even when this one is refused.
  if (!functions.Create || !functions.Open || !functions.Close || !functions.ReadFirst ||
      !functions.ReadNext || !functions.Write || !functions.Destroy) {
    return false;
  }
  fn_ = functions;
  loaded_ = true;
  return true;
}

bool TTrelbo::Load(const std::string& libraryPath, std::string& error) {
  Unload();
  error.clear();
  try {
    std::error_code ec;
    // The error_code overload does not throw: a missing path and a failed query both count as not
    // found.
    if (!std::filesystem::is_regular_file(libraryPath, ec)) {
      WriteLog(std::string(kPrefix) + "Библиотека " + libraryPath + " не найдена.");
      // The user's message shows only the file name, while the log line above keeps the full path.
      const std::string name = std::filesystem::path(libraryPath).filename().string();
      error = "Библиотека " + name + " не найдена.\r" + kCannotGoOn;
      return false;
    }
    // The file checked above is the one loaded, not a namesake in the current folder.
    void* handle = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const std::string text = "LoadLibrary error: " + DlError();
      WriteLog(kPrefix + text);
      error = text + "\r" + kCannotGoOn;
      return false;
    }
    // Stored before resolving, so the Unload after a failed resolve closes this handle.
    handle_ = handle;
    // The && chain stops at the first missing symbol; its message is the one left in error.
    const bool all =
        Resolve(handle, "Create", "Load JournalCreate() error: ", fn_.Create, error) &&
        Resolve(handle, "Open", "Load JournalOpen() error: ", fn_.Open, error) &&
        Resolve(handle, "Close", "Load JournalClose() error: ", fn_.Close, error) &&
        Resolve(handle, "ReadFirst", "Load FJournalReadFirst() error: ", fn_.ReadFirst, error) &&
        Resolve(handle, "ReadNext", "Load FJournalReadNext() error: ", fn_.ReadNext, error) &&
        Resolve(handle, "Write", "Load JournalWrite() error: ", fn_.Write, error) &&
        Resolve(handle, "Destroy", "Load JournalDestroy() error: ", fn_.Destroy, error);
    if (!all) {
      // fn_ may hold some resolved pointers, but loaded_ is still false, so Unload closes the
      // handle without calling Destroy.
      Unload();
      return false;
    }
    loaded_ = true;
    return true;
  } catch (const std::exception& e) {
    WriteLog(std::string(kPrefix) + "Exception: " + e.what());
    Unload();
    error = std::string("Exception: ") + e.what() + "\r" + kCannotGoOn;
    return false;
  }
}

int32_t TTrelbo::JournalCreate(uint8_t** blocks, uint16_t* lengths, uint32_t count,
                               int16_t* error) {
  // The library's result is passed through unchanged; -1 only marks an unbound journal.
  return loaded_ ? fn_.Create(blocks, lengths, count, error) : -1;
}

int32_t TTrelbo::JournalOpen(FilterFn filter) {
  // open_error_ keeps the library's error word until the next JournalOpen.
  return loaded_ ? fn_.Open(filter, &open_error_) : -1;
}

void TTrelbo::JournalClose() {
  if (loaded_) fn_.Close();
}

int32_t TTrelbo::JournalReadFirst(uint32_t label[2], uint16_t* code, uint8_t* buffer,
                                  uint16_t* length) {
  return loaded_ ? fn_.ReadFirst(label, code, buffer, length) : -1;
}

int32_t TTrelbo::JournalReadNext(uint32_t label[2], uint16_t* code, uint8_t* buffer,
                                 uint16_t* length) {
  return loaded_ ? fn_.ReadNext(label, code, buffer, length) : -1;
}

int32_t TTrelbo::JournalWrite(uint32_t label[2], uint32_t code, const uint8_t* data,
                              uint32_t length, int16_t* error) {
  return loaded_ ? fn_.Write(label, code, data, length, error) : -1;
}

}  // namespace kalmet
