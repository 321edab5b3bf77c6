#include "app/ChmFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <chm_lib.h>

namespace td {
namespace {

// Objects larger than this are refused: a help page or picture is never near it, and a damaged
// directory entry must not make us allocate gigabytes.
constexpr quint64 kMaxObjectSize = 64ull * 1024 * 1024;

// Record codes of /#SYSTEM (each record: u16 code, u16 length, data), after a 4-byte version.
enum SystemRecord : quint16 { kContentsFile = 0, kDefaultTopic = 2, kTitle = 3 };

QString RecordText(const QByteArray& data) {
    // The strings are zero-terminated, in the archive's code page; help texts here are ASCII.
    const qsizetype end = data.indexOf('\0');
    return QString::fromLatin1(end < 0 ? data : data.left(end)).trimmed();
}

QString RecordPath(const QByteArray& data) {
    const QString text = RecordText(data);
    return text.isEmpty() ? QString() : CChmFile::NormalisePath(text);
}

}  // namespace

CChmFile::CChmFile(const QString& path) : m_path(path) {
    // chmlib reads the header without checking it is there: refuse what cannot be an archive.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly) || probe.read(4) != "ITSF") return;
    probe.close();
    m_file = chm_open(QFile::encodeName(path).constData());
    if (m_file) ReadSystemRecords();
}

CChmFile::~CChmFile() {
    if (m_file) chm_close(m_file);
}

QString CChmFile::NormalisePath(const QString& objectPath) {
    QString path = objectPath;
    path.replace(u'\\', u'/');
    if (!path.startsWith(u'/')) path.prepend(u'/');
    path = QDir::cleanPath(path);
    // cleanPath keeps a leading ".." that climbs above the root: there is nothing above it.
    while (path.startsWith(QStringLiteral("/.."))) path.remove(0, 3);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

std::optional<QByteArray> CChmFile::Read(const QString& objectPath) const {
    if (!m_file) return std::nullopt;
    const QByteArray name = NormalisePath(objectPath).toUtf8();
    if (name.size() > CHM_MAX_PATHLEN) return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(m_file, name.constData(), &unit) != CHM_RESOLVE_SUCCESS) return std::nullopt;
    if (unit.length > kMaxObjectSize) return std::nullopt;
    QByteArray data(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    if (unit.length == 0) return data;
    const LONGINT64 read = chm_retrieve_object(m_file, &unit, reinterpret_cast<unsigned char*>(data.data()), 0,
                                               static_cast<LONGINT64>(unit.length));
    if (read != static_cast<LONGINT64>(unit.length)) return std::nullopt;
    return data;
}

void CChmFile::ReadSystemRecords() {
    const std::optional<QByteArray> system = Read(QStringLiteral("/#SYSTEM"));
    if (!system) return;
    const QByteArray& bytes = *system;
    qsizetype offset = 4;  // version
    while (offset + 4 <= bytes.size()) {
        const auto* header = reinterpret_cast<const uchar*>(bytes.constData() + offset);
        const quint16 code = qFromLittleEndian<quint16>(header);
        const quint16 length = qFromLittleEndian<quint16>(header + 2);
        offset += 4;
        if (offset + length > bytes.size()) break;
        const QByteArray data = bytes.mid(offset, length);
        offset += length;
        switch (code) {
        case kContentsFile: m_contentsFile = RecordPath(data); break;
        case kDefaultTopic: m_defaultTopic = RecordPath(data); break;
        case kTitle: m_title = RecordText(data); break;
        default: break;
        }
    }
}

}  // namespace td
