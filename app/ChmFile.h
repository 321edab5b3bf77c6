#pragma once
// CChmFile: read-only access to the objects of a compiled HTML help file (.chm), through chmlib.
//
// Object paths are absolute inside the archive ("/index.html", "/images/window.png"); lookup
// ignores case, as the format does. Paths are normalised here ("a/../b" becomes "/b"), because
// chmlib does not resolve "." and "..". A damaged or foreign file gives empty results, never a
// crash. Not thread-safe: use one object from one thread.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct chmFile;

namespace td {

class CChmFile {
public:
    // Opens the archive; check IsOpen() afterwards.
    explicit CChmFile(const QString& path);
    ~CChmFile();
    CChmFile(const CChmFile&) = delete;
    CChmFile& operator=(const CChmFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    const QString& Path() const { return m_path; }

    // The bytes of one object, or nothing when it does not exist or cannot be read.
    std::optional<QByteArray> Read(const QString& objectPath) const;

    // Settings recorded by the help compiler in the archive's /#SYSTEM object; empty when absent.
    // The default topic is a path inside the archive, normalised ("/index.html").
    QString DefaultTopic() const { return m_defaultTopic; }
    QString Title() const { return m_title; }
    QString ContentsFile() const { return m_contentsFile; }

    // "/dir/../a.html" -> "/a.html"; always starts with "/".
    static QString NormalisePath(const QString& objectPath);

private:
    void ReadSystemRecords();

    QString m_path;
    chmFile* m_file = nullptr;
    QString m_defaultTopic;
    QString m_title;
    QString m_contentsFile;
};

}  // namespace td
