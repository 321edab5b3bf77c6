#pragma once
// The program's help window: shows a compiled HTML help file (.chm) with its table of contents
// and its pages, pictures and style sheets, read straight from the archive.
//
// CHelpViewer is a non-modal window owned by the widget that asked for help: it closes with its
// owner, never blocks it, and deletes itself when the user closes it. Pages are served from the
// archive under the "chm" scheme (chm:///index.html), so relative links and pictures resolve as
// in a web browser; links to anything outside the archive are not followed and nothing is ever
// fetched from the network. GUI thread only.

#include <QDialog>
#include <QString>
#include <QUrl>

#include <memory>

class QTextBrowser;
class QTreeWidget;

namespace td {

class CChmFile;
class CChmBrowser;

class CHelpViewer : public QDialog {
    Q_OBJECT
public:
    // A window for an archive that is already open (CChmFile::IsOpen()), showing its default
    // topic, or its first contents entry when it names none. Not shown until show() is called.
    CHelpViewer(QWidget* owner, std::shared_ptr<CChmFile> chm);
    ~CHelpViewer() override;

    // Replaces the archive shown and goes to its default topic.
    void SetFile(std::shared_ptr<CChmFile> chm);
    QString ChmPath() const;
    // The page a viewer opens first: the default topic, or the contents' first entry.
    QUrl HomeUrl() const;

    QTextBrowser* Browser() const;
    QTreeWidget* Contents() const { return m_contents; }

    // The viewer that owner already has open, if any (for owner null: the ownerless one).
    static CHelpViewer* Find(QWidget* owner);

    static constexpr const char* kScheme = "chm";
    static QUrl TopicUrl(const QString& objectPath);

private:
    void BuildContents();
    void GoHome();

    std::shared_ptr<CChmFile> m_chm;
    CChmBrowser* m_browser;
    QTreeWidget* m_contents;
};

// Opens chmPath in owner's help window (a new one, or the one already open, brought to the
// front) and returns at once. Returns false, and shows nothing, when the file is missing or is
// not a readable help file.
bool ShowHelp(QWidget* owner, const QString& chmPath);

}  // namespace td
