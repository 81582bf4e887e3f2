// What a path names once links are followed: the programs read only regular files, and refuse
// the rest before any reader opens them (a named pipe would hold the reader in open() or read()
// until something writes into it; a device or a socket is no file to read either).
#pragma once

#include <QString>

#include <filesystem>

namespace common {

// HardLink: a regular file with more than one name, which only a caller that asks for it tells
// apart (one that must not share its content with another name, such as a database's journal).
enum class FileKind { Regular, Missing, Folder, NamedPipe, Device, Socket, LinkLoop, SymbolicLink, HardLink, Other };

// A dangling link, or a path that cannot be looked at, names nothing: Missing; links that lead
// back to themselves: LinkLoop.
FileKind fileKind(const std::filesystem::path& path);

// The same without following a link: a symbolic link is SymbolicLink, whatever it leads to.
FileKind fileKindOfLink(const std::filesystem::path& path);

// The kind of what a descriptor or a path holds, from its st_mode (stat).
FileKind fileKindOfMode(unsigned mode);

// Why a path of that kind cannot be read as a file, in English ("file not found", "it is a
// folder", "it is a named pipe, not a regular file", "it is a loop of symbolic links", ...);
// nullptr for a regular file.
const char* notRegularFileReason(FileKind kind);

// The same for a program that speaks Russian ("это именованный канал, а не обычный файл");
// empty for a regular file or one not found.
QString notRegularFileReasonRu(FileKind kind);

// The kind of a file named by a Qt path.
FileKind fileKind(const QString& path);

}  // namespace common
