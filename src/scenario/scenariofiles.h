// Scenario and macro file containers (.OLS), the scenario file search and logged file opens.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/enginecontext.h"
#include "platform/filesystem.h"
#include "scenario/tempfiles.h"
#include "scenario/zstream.h"

// A container is these 13 bytes, no terminator, followed by one zlib stream (RFC 1950) whose
// inflated bytes are the Shift-JIS script text. Scenario and macro files share it.
inline constexpr std::string_view kContainerMagic = "OrvexScenario";

// The most script text read from one scenario or macro file, packed or plain: far beyond any
// game's, and small enough that a damaged or hostile file cannot take all the memory or disk.
inline constexpr std::size_t kMaxScriptBytes = 64u << 20;

// ReadContainer's result when the first 13 bytes are not the magic (a shorter file never matches).
inline constexpr int kNotAContainer = -2;

// Writes the magic and then `text`, deflated from its current position to its end, at
// `container`'s current position. A CZStream result (0 success, or CZStream::kFileError when
// the magic could not be written).
int WriteContainer(std::FILE* text, std::FILE* container);
// Checks the magic at `container`'s current position and inflates the stream after it into
// `text`: 0 success, kNotAContainer, or a CZStream failure (-3, -4, -5, -6).
int ReadContainer(std::FILE* container, std::FILE* text);
// The same into memory: `text` views what inflated (also before damage), in `inflater`'s buffer.
int ReadContainer(std::FILE* container, CZStream& inflater, std::string_view& text);

// Inflates the scenario container at `path` into the temporary file "orvex_sc" (recorded in
// `tempFiles`). 1: inflated, `path` is now the temporary file. -2: no magic (logged "ファイル'%s'は
// 正常なシナリオファイルではありません"), `path` unchanged, read it as plain text. 0: the file
// could not be opened, read or written (logged "シナリオファイル'%s'のオープンに失敗しました") or
// its zlib data is damaged (logged with the CZStream result); the caller gives up. A partial
// temporary file may remain until the next DeleteTempFiles. With `inflater`, its inflated() then
// holds what was inflated, the temporary file's contents.
int ExpandScenarioContainer(std::string& path, CTempFileList& tempFiles, CZStream* inflater = nullptr);
// The macro loader's variant, with the temporary file "orvex_mc" and the macro file's messages.
// 1: `path` is now the temporary file, also when damaged zlib data ended the inflation early
// (logged; the loader then reads what was inflated). -2: no magic (logged), `path` unchanged.
// -1: a file error (logged "マクロファイル'%s'のオープンに失敗しました").
int ExpandMacroContainer(std::string& path, CTempFileList& tempFiles);

// Looks for a scenario by name: in AnotherScenarioDir when AnotherStoryActive is 1, then in the
// folder part of `name` when it has one, then in ScenarioDir; in each folder the
// stem of the name with ".OLS", then ".txt", then the name's own extension when it has one. The
// first existing candidate goes to `path` (as built: folder + stem + extension). False: none.
bool FindScenarioFile(const EngineContext& context, std::string_view name, std::string& path);

// Opens `path` with an fopen mode into `file` (closing what it held) and logs
// "シナリオファイルオープン... File='%s'" or "シナリオファイルのオープンに失敗!!  File='%s'".
// The processor's opens use "rb" (read), "w+b" (create + read/write) and "rb" again (read-only).
bool OpenLoggedFile(platform::FilePtr& file, std::string_view path, const char* mode);

// Logs "ファイル'%s'の読み書きに失敗しました" for a script file that could not be read or written.
void LogReadWriteFailure(std::string_view path);

// True when the extension of `path`, trimmed and upper-cased, is ".OLS".
bool HasContainerExtension(std::string_view path);
