/*
 * Shows a help archive as a contents tree beside a text browser. ShowHelp finds or creates the
 * viewer, and SetFile shares the archive with the browser, rebuilds the tree and opens the home
 * page. Tree entries and the home page use URLs built by TopicUrl, and like links inside pages
 * they reach the browser's doSetSource, which filters the scheme; loadResource then reads the
 * bytes. The browser must have its archive before a page is set, since loadResource returns
 * nothing without one.
 */
#include "app/HelpViewer.h"

#include "app/ChmFile.h"
#include "app/HelpContents.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace td {

// A text browser whose pages, pictures and style sheets come from the help archive.
class CChmBrowser : public QTextBrowser {
public:
    explicit CChmBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenExternalLinks(false);
        setOpenLinks(true);
    }

    void SetFile(std::shared_ptr<CChmFile> chm) {
        m_chm = std::move(chm);
        // URLs do not name their archive, so older entries would be looked up in the new one.
        clearHistory();
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() != QLatin1String(CHelpViewer::kScheme) || !m_chm) return {};
        const std::optional<QByteArray> data = m_chm->Read(name.path());
        switch (type) {
        case QTextDocument::HtmlResource:
            if (!data) return MissingPage(name.path());
            return DecodeHtml(*data);
        case QTextDocument::StyleSheetResource:
            return data ? QString::fromUtf8(*data) : QVariant();
        case QTextDocument::ImageResource: {
            QImage image;
            if (!data || !image.loadFromData(*data)) return {};
            return image;
        }
        default:
            return data ? QVariant(*data) : QVariant();
        }
    }

protected:
    // Only pages inside the archive are shown; any other link (web, mail, files) is ignored.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        // Returning before the base call leaves the current page and the history as they are.
        if (name.scheme() != QLatin1String(CHelpViewer::kScheme)) return;
        QTextBrowser::doSetSource(name, type);
    }

private:
    static QString DecodeHtml(const QByteArray& bytes) {
        // A declared charset without a converter is tried as UTF-8 as well; one invalid byte, such
        // as a lone 0xE9, then sends the whole page to Latin-1.
        QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
        QString text = decoder.decode(bytes);
        // Not UTF-8 after all and no declared charset: help files of this kind are Latin-1.
        if (decoder.hasError()) text = QString::fromLatin1(bytes);
        return text;
    }

    static QString MissingPage(const QString& path) {
        // The path can come from a link in a page, so it is escaped: a "<" in it shows as text and
        // does not start a tag.
        return QStringLiteral("<html><head><title>Page not found</title></head><body>"
                              "<h1>Page not found</h1><p>This help file has no page %1.</p></body></html>")
            .arg(path.toHtmlEscaped());
    }

    std::shared_ptr<CChmFile> m_chm;
};

namespace {

constexpr int kTopicUrlRole = Qt::UserRole;

// The viewer of the ownerless help window (an owner's viewer is found among its children).
QPointer<CHelpViewer>& OwnerlessViewer() {
    // Closing the window deletes it, and QPointer then turns null by itself, so Find never returns
    // a dangling viewer.
    static QPointer<CHelpViewer> viewer;
    return viewer;
}

// Adds the topics depth first, keeping their order; a null parent means the top level of the tree.
void AddTopics(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<HelpTopic>& topics) {
    for (const HelpTopic& topic : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, topic.name);
        // An entry without a page carries no URL, so activating it leaves the shown page alone.
        if (!topic.local.isEmpty()) item->setData(0, kTopicUrlRole, CHelpViewer::TopicUrl(topic.local));
        AddTopics(item, tree, topic.children);
    }
}

// Walks the tree from top to bottom, children before the next sibling, and skips headings that
// have no page. The cast is there because the iterator takes a non-const tree; the items are only
// read.
QUrl FirstTopicUrl(const QTreeWidget* tree) {
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        const QUrl url = (*it)->data(0, kTopicUrlRole).toUrl();
        if (url.isValid()) return url;
    }
    return {};
}

}  // namespace

// Splits off the fragment before normalising: "files.html#drop" becomes path "/files.html" and
// fragment "drop". Left in the path, the "#" would count as part of the object's name and the
// lookup would fail.
QUrl CHelpViewer::TopicUrl(const QString& objectPath) {
    const qsizetype hash = objectPath.indexOf(u'#');
    QUrl url;
    url.setScheme(QLatin1String(kScheme));
    url.setHost(QLatin1String(""));  // "chm:///page.html", like file:///
    url.setPath(CChmFile::NormalisePath(hash < 0 ? objectPath : objectPath.left(hash)));
    if (hash >= 0) url.setFragment(objectPath.mid(hash + 1));
    return url;
}

CHelpViewer::CHelpViewer(QWidget* owner, std::shared_ptr<CChmFile> chm)
    : QDialog(owner, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_browser(new CChmBrowser(this)),
      m_contents(new QTreeWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setSizeGripEnabled(true);
    // Help pages keep their own look whatever colour theme the player's dialogs wear.
    setPalette(QApplication::style()->standardPalette());

    auto* back = new QPushButton(tr("Back"), this);
    auto* forward = new QPushButton(tr("Forward"), this);
    auto* home = new QPushButton(tr("Contents"), this);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, this, &CHelpViewer::GoHome);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // The signal comes after the page has loaded, so documentTitle() already belongs to the new
    // page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? m_chm->Title() : title);
    });

    m_contents->setHeaderHidden(true);
    m_contents->setColumnCount(1);
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QUrl url = item->data(0, kTopicUrlRole).toUrl();
        if (url.isValid()) m_browser->setSource(url);
    });
    // Passes a single click on as an activation, so one handler serves both mouse and keyboard.
    connect(m_contents, &QTreeWidget::itemClicked, m_contents, &QTreeWidget::itemActivated);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 460});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    resize(680, 520);

    // Comes last because it fills the tree and opens a page: both widgets and the connections for
    // title and buttons must exist by then.
    SetFile(std::move(chm));
}

CHelpViewer::~CHelpViewer() = default;

void CHelpViewer::SetFile(std::shared_ptr<CChmFile> chm) {
    m_chm = std::move(chm);
    m_browser->SetFile(m_chm);
    // Must run before GoHome, because HomeUrl falls back on the first tree entry when the archive
    // names no default topic.
    BuildContents();
    setWindowTitle(m_chm->Title());
    GoHome();
    // The page shown before the switch is still in the history once the home page opens; clearing
    // again keeps Back from leading to it.
    m_browser->clearHistory();
}

QString CHelpViewer::ChmPath() const {
    return m_chm->Path();
}

QTextBrowser* CHelpViewer::Browser() const {
    return m_browser;
}

// The result is invalid when there is neither a default topic nor an entry with a page; GoHome
// then does nothing.
QUrl CHelpViewer::HomeUrl() const {
    if (!m_chm->DefaultTopic().isEmpty()) return TopicUrl(m_chm->DefaultTopic());
    return FirstTopicUrl(m_contents);
}

void CHelpViewer::BuildContents() {
    m_contents->clear();
    // Without a contents file the tree stays empty, but pages still open through the default topic
    // and links.
    if (m_chm->ContentsFile().isEmpty()) return;
    if (const std::optional<QByteArray> sitemap = m_chm->Read(m_chm->ContentsFile()))
        AddTopics(nullptr, m_contents, ParseSitemap(QString::fromUtf8(*sitemap)));
    m_contents->expandAll();
}

void CHelpViewer::GoHome() {
    const QUrl home = HomeUrl();
    if (home.isValid()) m_browser->setSource(home);
}

CHelpViewer* CHelpViewer::Find(QWidget* owner) {
    if (!owner) return OwnerlessViewer();
    // Searching direct children only keeps a viewer that belongs to a nested dialog from being
    // taken for this owner's.
    return owner->findChild<CHelpViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

bool ShowHelp(QWidget* owner, const QString& chmPath) {
    const QFileInfo info(chmPath);
    if (!info.isFile()) return false;
    const QString path = info.absoluteFilePath();

    CHelpViewer* viewer = CHelpViewer::Find(owner);
    // For the same path the open viewer is only brought forward, so the reader keeps the current
    // page. The path was made absolute above because this compares plain text.
    if (!viewer || viewer->ChmPath() != path) {
        auto chm = std::make_shared<CChmFile>(path);
        // The archive is checked before the viewer is touched, so a bad file leaves help that is
        // already open unchanged.
        if (!chm->IsOpen()) return false;
        if (viewer) {
            viewer->SetFile(std::move(chm));
        } else {
            viewer = new CHelpViewer(owner, std::move(chm));
            if (!owner) OwnerlessViewer() = viewer;
        }
    }
    viewer->show();
    if (viewer->isMinimized()) viewer->showNormal();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

}  // namespace td
