#include "ui/Verbesserung1.h"

#include "app/CipherSource.h"
#include "app/Sealing.h"
#include "app/WholeTexts.h"
#include "tarnwort.xpm"
#include "ui/Commands.h"
#include "ui/ErrorDisplay.h"
#include "ui/KeyBoxAccessible.h"
#include "ui/KeySettings.h"
#include "ui/LocaleTimeSettings.h"
#include "ui/SegmentedProgressStyle.h"

#include <qguiapplication_platform.h>
#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

// Liberation Sans has the widths of Arial, and close to those of MS Sans Serif (the labels come
// out within 4 % of the form's widths; the system sans is 16 % wider). FreeSans stands in only
// for the characters that Liberation Sans lacks: the control pictures U+2400..U+2421, so that
// every control byte in a field can be told from the others.
void SubstituteFormFonts() {
    const QStringList substitutes{QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")};
    QFont::insertSubstitutions(QStringLiteral("Arial"), substitutes);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), substitutes);
    QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans"));
}

namespace {

// The 32 x 32 picture, and twice its size with every pixel doubled, so that the icon stays
// sharp on a screen scaled by two.
QIcon tarnwortIcon() {
    const QPixmap picture(tarnwort_xpm);
    QIcon icon(picture);
    icon.addPixmap(
        picture.scaled(picture.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return icon;
}

// Hands what Qt has drawn or asked for so far to the X server now, not when the event loop
// next waits.
void sendToDisplay() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_flush(x11->connection());
    }
}

// Runs a task once the window's first picture is on its way to the screen: for what the window
// needs, but not to show itself. Watches the window for its first exposure; the task goes after
// the exposure's paint.
class TAfterFirstPicture : public QObject {
  public:
    TAfterFirstPicture(QWindow& window, std::function<void()> task)
        : QObject(&window), m_task(std::move(task)) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    sendToDisplay();
                    m_task();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_task;
};

// While a command runs the window takes no input; the pointer says so, from the click until
// Qt has laid out and painted the result: the cursor goes back only once the events that the
// command left (layout, paint) have been handled. The request goes to the X server at once,
// without the event loop, which would run other events inside the command.
class TBusyCursor {
  public:
    TBusyCursor() {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        sendToDisplay();
    }
    ~TBusyCursor() {
        QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Alt with a letter is a command key, never typing: in the key box an unbound one would
// otherwise add its letter to the key. AltGr (Ctrl+Alt on some systems) still types € and @.
class TNoAltTyping : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers m = key->modifiers();
            if ((m & Qt::AltModifier) && !(m & Qt::ControlModifier) && !key->text().isEmpty() &&
                key->text().at(0).isPrint()) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QString fromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    SubstituteFormFonts();
    InstallKeyBoxAccessibility();
    ui.setupUi(this);
    // The window frame opens at 318, 191; the .ui file holds the client size.
    move(318, 191);
    // The built-in icon, and the theme's where Tarnwort is installed, sharp at every scale. The
    // theme's is looked up once the window shows: that reads the whole icon theme.
    setWindowIcon(tarnwortIcon());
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
    m_copyAsTextBlock =
        new QAction(QStringLiteral("Als &Textblock kopieren (versiegelt, schützt)"), ui.Ausgabe);
    m_copyAsTextBlock->setObjectName(QStringLiteral("copyAsTextBlock"));
    connect(m_copyAsTextBlock, &QAction::triggered, this, [this] { copyAusgabeAsTextBlock(true); });
    m_copyAsSimpleTextBlock = new QAction(
        QStringLiteral("Als &einfachen Textblock kopieren (schützt nicht)"), ui.Ausgabe);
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
    // The note after a copy: over the field's top left corner, in the colours of a tool tip,
    // so that the form's geometry stays as it is.
    m_copiedNote = new QLabel(ui.Ausgabe);
    m_copiedNote->setObjectName(QStringLiteral("copiedNote"));
    m_copiedNote->setAutoFillBackground(true);
    m_copiedNote->setBackgroundRole(QPalette::ToolTipBase);
    m_copiedNote->setForegroundRole(QPalette::ToolTipText);
    m_copiedNote->setFrameShape(QFrame::Box);
    m_copiedNote->setMargin(3);
    m_copiedNote->setWordWrap(true);
    m_copiedNote->hide();
    m_copiedNoteTimer = new QTimer(this);
    m_copiedNoteTimer->setSingleShot(true);
    m_copiedNoteTimer->setInterval(4000);
    connect(m_copiedNoteTimer, &QTimer::timeout, this, [this] {
        m_copiedNote->hide();
        ui.Ausgabe->setAccessibleDescription(QString());
    });
    ui.Ausgabe->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui.Ausgabe, &QWidget::customContextMenuRequested, this, &TForm1::showAusgabeMenu);

    // Alt+V and Alt+E run the buttons, whose captions stay as the form has them; the key box
    // never sees Alt and a letter as typing.
    auto* noAltTyping = new TNoAltTyping(ui.Schluessel);
    ui.Schluessel->installEventFilter(noAltTyping);  // which hands keys on to its line edit
    ui.Schluessel->lineEdit()->installEventFilter(noAltTyping);
    const std::pair<QKeyCombination, QPushButton*> accelerators[] = {
        {Qt::ALT | Qt::Key_V, ui.Button1}, {Qt::ALT | Qt::Key_E, ui.Button2}};
    for (const auto& accelerator : accelerators) {
        QPushButton* button = accelerator.second;
        auto* shortcut = new QShortcut(QKeySequence(accelerator.first), this);
        // At once: a command never starts from a timer, inside or after another.
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    }

    // What Eingabe's tool tip says of a decrypted text holds only until the text changes.
    connect(ui.Eingabe, &QPlainTextEdit::textChanged, this, [this] {
        if (!ui.Eingabe->toolTip().isEmpty()) {
            ui.Eingabe->setToolTip(QString());
        }
    });

    ui.Button1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click() {
    // The key that the run read is remembered when it writes Ausgabe, also when it fails
    // part-way: a block of Ausgabe is sealed with it.
    tarnwort::TEncryptReport report;
    const std::uint64_t sets = ui.Ausgabe->setCount();
    run([&report](const tarnwort::TCommandControls& c) { tarnwort::EncryptCommand(c, report); });
    if (ui.Ausgabe->setCount() != sets) {
        m_encryptKey = std::move(report.key);
        m_encryptOutput = secret::Fingerprint(ui.Ausgabe->text());
    }
}

void TForm1::Button2Click() {
    // Where a plain text came from, when the user should know, is said where the text goes, in
    // Eingabe's tool tip, not in the error box, which is for failures.
    tarnwort::TDecryptReport report;
    const std::uint64_t sets = ui.Eingabe->setCount();
    run([&report](const tarnwort::TCommandControls& c) { tarnwort::DecryptCommand(c, report); });
    if (ui.Eingabe->setCount() != sets) {
        ui.Eingabe->setToolTip(fromUtf8(report.notice));
    }
}

void TForm1::run(const std::function<void(const tarnwort::TCommandControls&)>& command) {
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
        // The key that made the cipher text while Ausgabe holds exactly that encrypt's output
        // (also after an edit undone), else the one in the key box.
        bool readable = true;
        const std::string text = ui.Ausgabe->textAsItStands(readable);
        const bool ownOutput =
            readable && m_encryptOutput && secret::Fingerprint(text) == *m_encryptOutput;
        const secret::TSecret boxKey(ownOutput ? std::string() : m_key->text());
        const std::string_view key = ownOutput ? m_encryptKey.view() : boxKey.view();
        // A key that every Tarnwort has built in protects nothing: asked first.
        const std::optional<tarnwort::TMessage> warning = tarnwort::ShippedKeyWarning(key);
        if (sealed && warning &&
            QMessageBox::question(
                this, QStringLiteral("Tarnwort"),
                fromUtf8(tarnwort::GermanOf(*warning)) + QStringLiteral(" Trotzdem kopieren?"),
                QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Yes) {
            return;
        }
        const TBusyCursor busy;  // the key derivation takes a moment
        // The cipher bytes that decrypt would use, not the field's text with a block in it.
        tarnwort::TCipherSource source = tarnwort::ReadAusgabe(*ui.Ausgabe);
        const std::string_view bytes = source.open(key);
        const std::string block = tarnwort::TextBlockOf(
            bytes, key,
            sealed ? tarnwort::TEncryptedForm::SealedBlock : tarnwort::TEncryptedForm::SimpleBlock,
            m_sealCosts);
        QGuiApplication::clipboard()->setText(
            QString::fromLatin1(block.data(), qsizetype(block.size())));
        // Said on the field, for a few seconds: the copy itself shows nothing. Screen readers
        // hear it as the field's description, which goes with the note.
        QString copied =
            sealed ? QStringLiteral("Versiegelter Textblock in der Zwischenablage.")
                   : QStringLiteral("Einfacher Textblock in der Zwischenablage (schützt nicht).");
        // A sender who gives the recipient the key now in the box must know that it is not
        // the one that opens this block.
        if (sealed && ownOutput && secret::TSecret(m_key->text()).view() != key) {
            copied += QStringLiteral(
                " Versiegelt mit dem Schlüssel des letzten Verschlüsselns, nicht mit dem im "
                "Schlüsselfeld.");
        }
        m_copiedNote->setText(copied);
        // Within the field's visible part, clear of its scroll bar.
        const QRect visible = ui.Ausgabe->viewport()->geometry();
        const int width = std::max(40, visible.width() - 8);
        m_copiedNote->setFixedWidth(
            std::min(width, m_copiedNote->fontMetrics().horizontalAdvance(copied) + 16));
        m_copiedNote->setFixedHeight(m_copiedNote->heightForWidth(m_copiedNote->width()));
        m_copiedNote->move(visible.left() + 4, visible.top() + 4);
        m_copiedNote->show();
        m_copiedNote->raise();
        ui.Ausgabe->setAccessibleDescription(copied);
        m_copiedNoteTimer->start();
    } catch (...) {
        ShowFailure(this, std::current_exception());
    }
}

void TForm1::showEvent(QShowEvent* event) {
    if (!m_shownOnce && windowHandle() != nullptr) {
        m_shownOnce = true;
        new TAfterFirstPicture(*windowHandle(), [this] {
            const QIcon themed = QIcon::fromTheme(QStringLiteral("tarnwort"));
            if (!themed.isNull()) {
                setWindowIcon(themed);
            }
        });
    }
    QWidget::showEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        m_timeSettings = TimeSettingsOf(QLocale::system());
    }
    QWidget::changeEvent(event);
}
