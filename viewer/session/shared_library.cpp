#include "session/shared_library.h"

#include <dlfcn.h>

namespace kalmet {

std::string DlError() {
  const char* e = dlerror();
  return e ? e : "";
}

void* DlSymbol(void* handle, const char* name, std::string& error) {
  // A stale failure text would be mistaken for this look-up's.
  dlerror();
  void* symbol = dlsym(handle, name);
  error = symbol ? std::string() : DlError();
  return symbol;
}

}  // namespace kalmet
