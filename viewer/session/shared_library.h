// The dynamic loader's side of binding a library of the program folder: its failure texts
// and the look-up of one exported function.
#pragma once

#include <string>

namespace kalmet {

// The loader's text for the last dlopen or dlsym failure; empty when there is none.
std::string DlError();

// The exported function name of the loaded library; nullptr, with the loader's text in
// error, when the library does not export it.
void* DlSymbol(void* handle, const char* name, std::string& error);

}  // namespace kalmet
