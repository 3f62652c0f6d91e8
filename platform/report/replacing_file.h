#pragma once
// Writing a file without ever losing the old one: the writer (a library that wants a file name,
// a printer) writes under a temporary name in the target's folder; commit() checks the result
// and renames it over the target in one step. A run that fails or is dropped removes the
// temporary and leaves the old target as it was. Errors are ReportError carrying the system's
// cause ("No space left on device", "Permission denied").
//
//   ReplacingFile file(path);                 // the folder must be writable
//   writeSomething(file.temporaryPath());
//   file.commit();                            // or the destructor drops it
//
// For writers that take a QIODevice use QSaveFile, which works the same way.

#include <QString>

namespace platform::report {

class ReplacingFile {
  public:
    // Reserves the temporary name; ReportError with the cause when the folder cannot take it.
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const QString& target() const { return target_; }
    const QString& temporaryPath() const { return temporary_; }

    // The temporary must exist and not be empty; it is flushed to the disk and renamed over the
    // target.
    void commit();

  private:
    QString target_;
    QString temporary_;
    bool committed_ = false;
};

// Refuses (ReportError) a target that exists and is not a regular file, such as a device or a
// folder: it must never be replaced.
void checkReplaceableTarget(const QString& target);

// "cannot write <what> <path>: <cause>", the message of every failed output.
std::string writeFailure(const char* what, const QString& path, const QString& cause);

}  // namespace platform::report
