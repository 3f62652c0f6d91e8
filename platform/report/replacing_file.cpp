/*
 * Reserves an empty temporary beside the target, lets a writer fill it by name, and swaps it in on
 * commit(). The constructor refuses unsuitable targets, clears what dead processes left and keeps
 * only the reserved name for the writer to open. The committed_ flag decides who cleans up: until
 * the rename succeeds, the destructor deletes the temporary. Failures leave as ReportError with a
 * text built by writeFailure().
 */
#include "platform/report/replacing_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/report/report_error.h"

namespace platform::report {

std::string writeFailure(const char* what, const QString& path, const QString& cause) {
    return std::string("cannot write ") + what + " " + path.toStdString() + ": " +
           cause.toStdString();
}

namespace {

QString systemCause(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Removes the temporaries of `target` (".NAME.PID.XXXXXX") that a killed run left: those of a
// PID no process has any more. A live run's temporary stays.
void removeStaleTemporaries(const QFileInfo& target) {
    const QDir folder = target.absoluteDir();
    // Escaping keeps the dots in the target's name literal. For report.pdf a match is
    // .report.pdf.4711.aB3xY9, with 4711 captured as the PID.
    const QRegularExpression name(QStringLiteral("^\\.") +
                                  QRegularExpression::escape(target.fileName()) +
                                  QStringLiteral("\\.([0-9]{1,9})\\.[A-Za-z0-9]{6}$"));
    const QStringList entries =
        folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch()) continue;
        const pid_t pid = static_cast<pid_t>(m.captured(1).toLong());
        // Signal 0 sends nothing and only tests whether the process exists. EPERM means it runs
        // under another user, so only ESRCH lets the file go.
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(entry));
    }
}

}  // namespace

void checkReplaceableTarget(const QString& target) {
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0) return;  // a new file
    if (S_ISDIR(st.st_mode))
        throw ReportError(writeFailure("the file", target, QStringLiteral("it is a folder")));
    if (!S_ISREG(st.st_mode))
        throw ReportError(
            writeFailure("the file", target, QStringLiteral("it is not a regular file")));
}

ReplacingFile::ReplacingFile(const QString& target) : target_(target) {
    checkReplaceableTarget(target);
    const QFileInfo info(target);
    removeStaleTemporaries(info);
    // The process's id in the name tells a killed run's temporary from a running one's.
    QTemporaryFile reserve(info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.XXXXXX").arg(info.fileName()).arg(::getpid())));
    if (!reserve.open()) throw ReportError(writeFailure("the file", target, reserve.errorString()));
    // Without this, reserve would delete the file when the constructor returns; from then on
    // ~ReplacingFile() is responsible for it.
    reserve.setAutoRemove(false);
    temporary_ = reserve.fileName();
    reserve.close();
}

ReplacingFile::~ReplacingFile() {
    if (!committed_ && !temporary_.isEmpty()) QFile::remove(temporary_);
}

void ReplacingFile::commit() {
    const QByteArray temporary = QFile::encodeName(temporary_);
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ReportError(writeFailure("the file", target_, systemCause(errno)));
    struct stat st {};
    // The reservation itself is an empty file, so size 0 means the writer put nothing into it.
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    const int synced = ::fsync(fd);
    // Saved here because close() may overwrite errno.
    const int syncError = errno;
    ::close(fd);
    if (empty)
        throw ReportError(writeFailure("the file", target_, QStringLiteral("nothing was written")));
    if (synced != 0) throw ReportError(writeFailure("the file", target_, systemCause(syncError)));
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask() returns the old mask only while setting a new one, so the old one is put back at
        // once. With mask 022 the mode becomes 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temporary.constData(), mode);
    if (std::rename(temporary.constData(), QFile::encodeName(target_).constData()) != 0)
        throw ReportError(writeFailure("the file", target_, systemCause(errno)));
    // The temporary's name is gone after the rename, so the destructor must not try to remove it.
    committed_ = true;
}

}  // namespace platform::report
