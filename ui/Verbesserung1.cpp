#include "ui/Verbesserung1.h"

#include "tarnwort.xpm"
#include "text/Refusals.h"
#include "textblock/SealedBlock.h"
#include "textblock/TextBlock.h"
#include "ui/Commands.h"
#include "ui/ErrorDisplay.h"
#include "ui/KeyBoxAccessible.h"
#include "ui/KeySettings.h"
#include "ui/LocaleTimeSettings.h"
#include "ui/SegmentedProgressStyle.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>

#include <limits>

namespace {

// Liberation Sans has the widths of Arial, and close to those of MS Sans Serif (the labels come
// out within 4 % of the form's widths; the system sans is 16 % wider). FreeSans stands in only
// for the characters that Liberation Sans lacks: the control pictures U+2400..U+2421, so that
// every control byte in a field can be told from the others.
void substituteFonts() {
    const QStringList substitutes{QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")};
    QFont::insertSubstitutions(QStringLiteral("Arial"), substitutes);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), substitutes);
    QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans"));
}

// The 32 x 32 picture, and twice its size with every pixel doubled, so that the icon stays
// sharp on a screen scaled by two.
QIcon tarnwortIcon() {
    const QPixmap picture(tarnwort_xpm);
    QIcon icon(picture);
    icon.addPixmap(
        picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}

// While a command runs the window takes no input; the pointer says so.
class TBusyCursor {
  public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    substituteFonts();
    InstallKeyBoxAccessibility();
    ui.setupUi(this);
    // The window frame opens at 318, 191; the .ui file holds the client size.
    move(318, 191);
    // The theme's icon where Tarnwort is installed, sharp at every scale; else the built-in one.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("tarnwort"), tarnwortIcon()));
    // A child of the form made after its controls, so that it goes after them.
    auto* progressStyle = new TSegmentedProgressStyle;
    progressStyle->setParent(this);
    ui.ProgressBar1->setStyle(progressStyle);

    // A cipher text has no words to wrap at.
    ui.Ausgabe->setWrapAtBlanks(false);
    ui.Label5->setForegroundRole(QPalette::Highlight);  // looks like a link, does nothing
    for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3, ui.Label5}) {
        label->adjustSize();
    }

    // Keys of any length, as in the command line (a line edit keeps 32767 characters at most).
    ui.Schluessel->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    const TKeySettings settings = ReadKeySettings();
    ui.Schluessel->addItems(settings.PresetKeys);
    ui.Schluessel->setCurrentIndex(-1);
    ui.Schluessel->setEditText(settings.DefaultKey);

    m_key = std::make_unique<TComboField>(*ui.Schluessel);
    m_progress = std::make_unique<TProgressAdapter>(*ui.ProgressBar1);
    m_caption = std::make_unique<TLabelCaption>(*ui.Label4);
    m_timeSettings = TimeSettingsOf(QLocale::system());

    // The cipher text as a text block that survives mail and chat: sealed, or simple.
    m_copyAsTextBlock = new QAction(QStringLiteral("Als &Textblock kopieren"), ui.Ausgabe);
    m_copyAsTextBlock->setObjectName(QStringLiteral("copyAsTextBlock"));
    connect(m_copyAsTextBlock, &QAction::triggered, this, [this] { copyAusgabeAsTextBlock(true); });
    m_copyAsSimpleTextBlock =
        new QAction(QStringLiteral("Als &einfachen Textblock kopieren"), ui.Ausgabe);
    m_copyAsSimpleTextBlock->setObjectName(QStringLiteral("copyAsSimpleTextBlock"));
    connect(m_copyAsSimpleTextBlock, &QAction::triggered, this,
            [this] { copyAusgabeAsTextBlock(false); });
    const auto enableCopy = [this] {
        const bool any = !ui.Ausgabe->document()->isEmpty();
        m_copyAsTextBlock->setEnabled(any);
        m_copyAsSimpleTextBlock->setEnabled(any);
    };
    connect(ui.Ausgabe, &QPlainTextEdit::textChanged, this, enableCopy);
    enableCopy();
    ui.Ausgabe->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.Ausgabe, &QWidget::customContextMenuRequested, this, &TForm1::showAusgabeMenu);

    ui.Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
    // The key is remembered when the run writes Ausgabe, also when it fails part-way.
    textblock::TSecret key;
    try {
        key = textblock::TSecret(m_key->text());
    } catch (...) {
        // The command refuses it before it writes anything.
    }
    const std::uint64_t sets = ui.Ausgabe->setCount();
    run(tarnwort::Button1Click);
    if (ui.Ausgabe->setCount() != sets) {
        m_encryptKey = std::move(key);
    }
}

void TForm1::Button2Click() {
    run(tarnwort::Button2Click);
}

void TForm1::run(void (*command)(const tarnwort::TCommandControls&)) {
    try {
        const TBusyCursor busy;
        command(
            {*ui.Eingabe, *ui.Ausgabe, *m_key, *m_progress, *m_caption, m_clock, m_timeSettings});
    } catch (...) {
        m_progress->draw();  // where the failed run left it
        ShowFailure(this, std::current_exception());
    }
}

void TForm1::showAusgabeMenu(const QPoint& at) {
    std::unique_ptr<QMenu> menu(ui.Ausgabe->createStandardContextMenu(at));
    menu->addSeparator();
    menu->addAction(m_copyAsTextBlock);
    menu->addAction(m_copyAsSimpleTextBlock);
    menu->exec(ui.Ausgabe->mapToGlobal(at));
}

void TForm1::copyAusgabeAsTextBlock(bool sealed) {
    try {
        const TBusyCursor busy;  // the key derivation takes a moment
        // The key that made the cipher text, else the one in the key box.
        const bool ownOutput = ui.Ausgabe->holdsTextSet();
        const textblock::TSecret boxKey(ownOutput ? std::string() : m_key->text());
        const std::string_view key = ownOutput ? m_encryptKey.view() : boxKey.view();
        // The cipher bytes that decrypt would use, not the field's text with a block in it.
        const tarnwort::TCipherSource source(ui.Ausgabe->text(), *ui.Ausgabe, key);
        std::string block;
        if (sealed) {
            tarnwort::RefuseEmptyKey(source.bytes(), key);
            block = textblock::WriteSealed(source.bytes(), key, m_sealCosts);
        } else {
            block = textblock::Write(source.bytes());
        }
        QGuiApplication::clipboard()->setText(
            QString::fromLatin1(block.data(), qsizetype(block.size())));
    } catch (...) {
        ShowFailure(this, std::current_exception());
    }
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        m_timeSettings = TimeSettingsOf(QLocale::system());
    }
    QWidget::changeEvent(event);
}
