#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <lua.hpp>

// The native functions of the utf8 library and what they share. Texts cross in UTF-8 both ways, sanitised (see
// utf8_text.h). Failures follow the io library's form: nil, "<subject>: <system error text>", errno.

namespace orx::utf8
{

// Argument `index` as sanitised text: a string or a number, else the standard argument error.
std::string CheckText(lua_State* L, int index);
std::string OptionalText(lua_State* L, int index, const char* fallback);
void PushText(lua_State* L, std::string_view text);
int PushFailure(lua_State* L, const std::string& subject, int error);
// Closes the io-library handle at argument 1 with `close` (fclose or pclose) and answers in the io library's form:
// true, or nil, the system error text and errno.
int CloseHandle(lua_State* L, int (*close)(std::FILE*));

// Files and folders (utf8_files.cpp). Open takes as upvalue 1 the environment table of its handles.
int Open(lua_State* L);
int CloseFile(lua_State* L);
int Remove(lua_State* L);
int Rename(lua_State* L);
int Stat(lua_State* L);
int Dir(lua_State* L);
int Mkdir(lua_State* L);
int Chdir(lua_State* L);
int Pwd(lua_State* L);

// Processes (utf8_process.cpp). Popen takes as upvalue 1 the environment table of its handles.
int Popen(lua_State* L);
int ClosePipe(lua_State* L);
int Execute(lua_State* L);

// Text (utf8_library.cpp).
int Less(lua_State* L);
int Upper(lua_State* L);
int Lower(lua_State* L);

// Desktop and environment (utf8_desktop.cpp).
int Getenv(lua_State* L);
int Launch(lua_State* L);
int Reveal(lua_State* L);
int GetUserDataPath(lua_State* L);

// Pushes a new io-library file handle holding `file`, whose environment (upvalue 1 of the calling function) tells
// the io library how to close it. The handle is pushed before the file is opened, so call this first and fill
// the returned slot.
std::FILE** PushFileHandle(lua_State* L);

} // namespace orx::utf8
