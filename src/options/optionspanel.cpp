/*
 * Builds the options page as a fixed set of framed controls, binds each control to a settings key,
 * and keeps the settings in step with every edit. A change to a field, check box or option button
 * is saved at once, except while a restore overload is setting that control; m_restoring counts
 * those restores. Leaving a field checks its text, and a bad entry brings up a message and puts
 * the focus back. m_quietFocus keeps those focus moves from starting a second check. Text3 is kept
 * over the blanks inside Check2's caption.
 */
#include "optionspanel.h"

#include "optionrestore.h"

#include "errorlocations.h"
#include "errortrap.h"
#include "messageboxes.h"
#include "numeric.h"
#include "programinfo.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessa {

using settings::Key;

namespace {

// Counts a nesting level for the length of a scope, also when the scope is left by a throw.
class Nesting
{
public:
    explicit Nesting(int &level) : m_level(level) { ++m_level; }
    ~Nesting() { --m_level; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    // A reference, so the counter must outlive the Nesting; copying is deleted so that one level
    // is never taken off twice.
    int &m_level;
};

QGroupBox *frame(const QString &caption, const char *name, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // A frame's caption does not widen the frame by itself; it must never be cut off.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(caption) + 32);
    return box;
}

QLineEdit *field(const QString &text, const char *name, int width, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    // A fixed width keeps the field the same size whatever text it holds and whatever room its row
    // has.
    edit->setFixedWidth(width);
    return edit;
}

template <typename Button>
Button *button(const QString &caption, const char *name, QWidget *parent)
{
    // Works for any widget class that can be built from a caption and a parent, as the push
    // buttons, check boxes and option buttons here are.
    auto *b = new Button(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The inside of a frame: one row of controls, snug, so that nine frames fit the fixed window.
QHBoxLayout *frameRow(QGroupBox *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 2, 8, 5);
    column->setSpacing(3);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);
    return row;
}

} // namespace

OptionsPanel::OptionsPanel(QWidget *parent) : QWidget(parent)
{
    // The bindings must exist before connectChangeHandling walks them, and Check2's event filter
    // is installed while laying out.
    setObjectName(QStringLiteral("options"));
    buildControls();
    bindControls();
    layOutControls();
    connectChangeHandling();
}

// Every control has this panel or one of its frames as its parent, so Qt deletes them along with
// the panel.
OptionsPanel::~OptionsPanel() = default;

void OptionsPanel::buildControls()
{
    // Created in the order the Tab key should visit them.
    Frame1 = frame(QStringLiteral("Height For All"), "Frame1", this);
    Text1 = field(QStringLiteral("5865"), "Text1", 72, Frame1);
    Frame2 = frame(QStringLiteral("Width For All"), "Frame2", this);
    Text2 = field(QStringLiteral("6705"), "Text2", 52, Frame2);
    // Inside the frame, whose caption makes it wider than its field anyway: the row has no
    // room for one more control.
    fitButton = button<QPushButton>(QStringLiteral("Fit"), "fitButton", Frame2);
    // Not auto-default, so pressing Enter in a dialog never presses Fit by accident.
    fitButton->setAutoDefault(false);
    // Sized to its caption plus 26 pixels of padding, so it takes as little of the crowded row as
    // it can.
    fitButton->setFixedWidth(fitButton->fontMetrics().horizontalAdvance(fitButton->text()) + 26);
    fitButton->setToolTip(QStringLiteral("Sizes the windows so that those of the next start fit the screen"));
    Frame3 = frame(QStringLiteral("Play Options"), "Frame3", this);
    Check1 = button<QCheckBox>(QStringLiteral("Play videos over and over again (loop)"), "Check1", Frame3);

    Frame4 = frame(QStringLiteral("Hide Options"), "Frame4", this);
    Check2 = button<QCheckBox>(captions::kCheck2, "Check2", Frame4);
    Text3 = field(QStringLiteral("10"), "Text3", 40, Frame4);
    Frame8 = frame(QStringLiteral("Audio Options"), "Frame8", this);
    Check5 = button<QCheckBox>(QStringLiteral("Mute audio"), "Check5", Frame8);

    Frame5 = frame(QStringLiteral("Play At Time Options"), "Frame5", this);
    Option1 = button<QRadioButton>(QStringLiteral("Play all videos"), "Option1", Frame5);
    Option2 = button<QRadioButton>(QStringLiteral("Play only"), "Option2", Frame5);
    Text4 = field(QStringLiteral("4"), "Text4", 40, Frame5);
    // The leading blank is the only gap between Text4 and this label, since their row has a
    // spacing of 0.
    Label2 = new QLabel(QStringLiteral(" videos at a time"), Frame5);
    Label2->setObjectName(QStringLiteral("Label2"));
    PushButton6 = button<QPushButton>(QStringLiteral("?"), "PushButton6", Frame5);
    // Fixed narrow width for the one-character caption.
    PushButton6->setFixedWidth(28);

    Frame9 = frame(QStringLiteral("Random Option"), "Frame9", this);
    Option3 = button<QRadioButton>(QStringLiteral("Play randomly"), "Option3", Frame9);
    Option4 = button<QRadioButton>(QStringLiteral("Play in order"), "Option4", Frame9);

    Frame6 = frame(QStringLiteral("Random Options"), "Frame6", this);
    Check3 = button<QCheckBox>(QStringLiteral("Start at random place in each video"), "Check3", Frame6);

    Frame7 = frame(QStringLiteral("Play Length Option"), "Frame7", this);
    Check4 = button<QCheckBox>(
        QStringLiteral("Instead of playing entire video, play each video for this number of seconds:"), "Check4", Frame7);
    // Empty at first: there is no play length until one is given.
    Text5 = field(QString(), "Text5", 72, Frame7);

    // As the window first comes up, before the stored values are restored: the defaults, and
    // each dependent field following its condition.
    Option1->setChecked(true);
    Option3->setChecked(true);
    // Check2 and Check4 start unchecked, so Text3 and Text5 start disabled; Text4 is disabled
    // because Option1 is the chosen button.
    Text3->setEnabled(false);
    Text4->setEnabled(false);
    Text5->setEnabled(false);
}

void OptionsPanel::bindControls()
{
    // keyOf and controlOf search this list in both directions, and storeChoices goes by its order.
    // A control left out of it can be neither stored nor restored.
    m_bindings = {
        {Key::PlayerHeight, Text1},       {Key::PlayerWidth, Text2},      {Key::HideChromeSeconds, Text3},
        {Key::SimultaneousCount, Text4},  {Key::PlayLengthSeconds, Text5}, {Key::LoopVideos, Check1},
        {Key::HideChrome, Check2},        {Key::RandomStart, Check3},     {Key::LimitPlayLength, Check4},
        {Key::MuteAudio, Check5},         {Key::PlayAllVideos, Option1},  {Key::PlayOnlyCount, Option2},
        {Key::PlayRandomly, Option3},     {Key::PlayInOrder, Option4},
    };
}

void OptionsPanel::layOutControls()
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    // Room to spare goes evenly between the rows; without it (a roomier style) they close up.
    auto addRow = [rows](std::initializer_list<std::pair<QGroupBox *, int>> frames) {
        // With no stretch before the first row or after the last, the first row sits at the top
        // edge and the last at the bottom.
        if (rows->count() > 0)
            rows->addStretch(1);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        for (const auto &[box, stretch] : frames)
            row->addWidget(box, stretch);
        rows->addLayout(row);
    };

    frameRow(Frame1)->addWidget(Text1);
    {
        QHBoxLayout *row = frameRow(Frame2);
        row->addWidget(Text2);
        row->addWidget(fitButton);
    }
    frameRow(Frame3)->addWidget(Check1);
    addRow({{Frame1, 0}, {Frame2, 0}, {Frame3, 1}});

    frameRow(Frame4)->addWidget(Check2);
    frameRow(Frame8)->addWidget(Check5);
    addRow({{Frame4, 1}, {Frame8, 0}});

    {
        // Two lines: Option1 alone, then Option2 with its count, its label and the help button,
        // all kept to the left by the final stretch.
        auto *column = new QVBoxLayout(Frame5);
        column->setContentsMargins(8, 2, 8, 5);
        column->setSpacing(2);
        column->addWidget(Option1);
        auto *playOnly = new QHBoxLayout;
        playOnly->setSpacing(0);
        playOnly->addWidget(Option2);
        playOnly->addSpacing(4);
        playOnly->addWidget(Text4);
        playOnly->addWidget(Label2);
        playOnly->addSpacing(8);
        playOnly->addWidget(PushButton6);
        playOnly->addStretch(1);
        column->addLayout(playOnly);
    }
    {
        auto *column = new QVBoxLayout(Frame9);
        column->setContentsMargins(8, 2, 8, 5);
        column->setSpacing(2);
        column->addWidget(Option3);
        column->addWidget(Option4);
    }
    addRow({{Frame5, 3}, {Frame9, 2}});

    frameRow(Frame6)->addWidget(Check3);
    addRow({{Frame6, 1}});

    {
        auto *column = new QVBoxLayout(Frame7);
        column->setContentsMargins(8, 2, 8, 5);
        column->setSpacing(2);
        column->addWidget(Check4);
        auto *seconds = new QHBoxLayout;
        seconds->setContentsMargins(22, 0, 0, 0); // under the caption, not under the box
        seconds->addWidget(Text5);
        seconds->addStretch(1);
        column->addLayout(seconds);
    }
    addRow({{Frame7, 1}});

    // Text3 lies over the blanks of Check2's caption; it follows the caption wherever the
    // layout, the font or the style put it.
    Check2->installEventFilter(this);
    // Raised above its siblings so that Check2 never draws over it.
    Text3->raise();
}

void OptionsPanel::connectChangeHandling()
{
    // Every change is stored at once, as the key table says it is stored.
    for (const Binding &bound : std::as_const(m_bindings)) {
        const Key key = bound.key;
        if (auto *edit = qobject_cast<QLineEdit *>(bound.control)) {
            // textChanged also fires on setText, so restore and fillSize both come through here;
            // only restore is kept from saving, through m_restoring.
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) { store(key, text); });
        } else if (auto *choice = qobject_cast<QRadioButton *>(bound.control)) {
            // The button that goes off reports first, so both states are settled when the new
            // one reports.
            connect(choice, &QRadioButton::toggled, this, [this, choice](bool on) {
                // Only the button that turns on saves, and it saves every button in its frame, so
                // one click stores the whole group at once.
                if (on)
                    storeChoices(choice);
            });
        } else if (auto *box = qobject_cast<QCheckBox *>(bound.control)) {
            // The stored text follows the key's conversion: "1"/"0" or "True"/"False".
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) { store(key, storedText(key, on)); });
        }
    }

    // Dependent fields follow their check box or option button.
    connect(Check2, &QCheckBox::toggled, Text3, &QLineEdit::setEnabled);
    // Restoring a check box toggles it as well, so the fields follow a restored state as they
    // follow a click.
    connect(Check4, &QCheckBox::toggled, Text5, &QLineEdit::setEnabled);
    for (QRadioButton *b : {Option1, Option2}) {
        // Only the button that turns on applies the rule, so each change of choice applies it
        // once.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyPlayAtTimeRule();
        });
    }

    for (QLineEdit *edit : {Text1, Text2, Text3, Text4, Text5})
        edit->installEventFilter(this);
    connect(PushButton6, &QPushButton::clicked, this, &OptionsPanel::PushButton6_Click);
    // The panel sizes nothing itself here; it only emits fitRequested.
    connect(fitButton, &QPushButton::clicked, this, &OptionsPanel::fitRequested);
    for (QLineEdit *edit : {Text1, Text2}) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { showPixelSize(edit); });
        // Called once now so that the tips match the default sizes before any edit.
        showPixelSize(edit);
    }
}

// The numeric options come back as raw field text, not checked and not converted.
bool OptionsPanel::loopVideos() const { return Check1->isChecked(); }
bool OptionsPanel::hideChrome() const { return Check2->isChecked(); }
QString OptionsPanel::hideChromeSeconds() const { return Text3->text(); }
bool OptionsPanel::randomStart() const { return Check3->isChecked(); }
bool OptionsPanel::limitPlayLength() const { return Check4->isChecked(); }
QString OptionsPanel::playLengthSeconds() const { return Text5->text(); }
bool OptionsPanel::muteAudio() const { return Check5->isChecked(); }
bool OptionsPanel::playAllVideos() const { return Option1->isChecked(); }
bool OptionsPanel::playOnlyCount() const { return Option2->isChecked(); }
QString OptionsPanel::simultaneousCount() const { return Text4->text(); }
bool OptionsPanel::playRandomly() const { return Option3->isChecked(); }
bool OptionsPanel::playInOrder() const { return Option4->isChecked(); }
QString OptionsPanel::playerHeight() const { return Text1->text(); }
QString OptionsPanel::playerWidth() const { return Text2->text(); }

void OptionsPanel::restore(QLineEdit *field)
{
    const QString text = settings::read(keyOf(field));
    Nesting restoring(m_restoring);
    // setText emits textChanged, and store finds m_restoring above zero, so nothing is written
    // back.
    field->setText(text);
}

void OptionsPanel::restore(QCheckBox *box)
{
    const Key key = keyOf(box);
    // A stored text that does not convert raises a Failure here, before the box changes, so the
    // box keeps its state.
    const bool on = std::get<bool>(restoredValue(key, settings::read(key)));
    Nesting restoring(m_restoring);
    box->setChecked(on);
}

void OptionsPanel::restore(QRadioButton *choice)
{
    const Key key = keyOf(choice);
    const bool on = std::get<bool>(restoredValue(key, settings::read(key)));
    Nesting restoring(m_restoring);
    // A stored "True" checks the button, and auto-exclusivity turns its partner off.
    if (on) {
        choice->setChecked(true);
    } else if (choice->isChecked()) {
        // A stored "False" clears the button without choosing its partner, as it was stored.
        choice->setAutoExclusive(false);
        // An auto-exclusive button that is checked ignores setChecked(false), so exclusivity is
        // off for this call and comes back on at once so that clicks still switch the pair.
        choice->setChecked(false);
        choice->setAutoExclusive(true);
    }
}

void OptionsPanel::restore(Key key)
{
    // The restore is chosen by control type; a key with no bound control, which controlOf returns
    // as nullptr, fails as an invalid property value.
    QWidget *control = controlOf(key);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        restore(edit);
    else if (auto *choice = qobject_cast<QRadioButton *>(control))
        restore(choice);
    else if (auto *box = qobject_cast<QCheckBox *>(control))
        restore(box);
    else
        fail(failures::invalidPropertyValue());
}

void OptionsPanel::applyPlayAtTimeRule()
{
    // With neither button checked, as a restored "False" can leave them, Text4 keeps whatever
    // state it had.
    if (Option1->isChecked())
        Text4->setEnabled(false);
    else if (Option2->isChecked())
        Text4->setEnabled(true);
}

void OptionsPanel::PushButton6_Click()
{
    Trap trap(location::playOnlyHelp);
    trap.step(100, [&] { messageBoxes().inform(AppTitle(), playOnlyHelpText(Option2->text(), Label2->text())); });
}

void OptionsPanel::fillSize(int heightTwips, int widthTwips)
{
    Text1->setText(QString::number(heightTwips));
    Text2->setText(QString::number(widthTwips));
    // The setText calls above have already saved both sizes; each one is now checked as if its
    // field had been left.
    validate(Text1);
    validate(Text2);
}

void OptionsPanel::showPixelSize(QLineEdit *field)
{
    // Only Text1 and Text2 come here, so anything other than Text1 is treated as the width.
    field->setToolTip(pixelSizeTip(field == Text1 ? OptionField::Text1 : OptionField::Text2, field->text()));
}

void OptionsPanel::store(Key key, const QString &value)
{
    // m_restoring is above zero while a restore sets a control, so a restored value is never
    // written back.
    if (m_restoring == 0)
        settings::save(key, value);
}

// An option button and its partners in the same frame are stored together, in the order of
// the bindings.
void OptionsPanel::storeChoices(const QRadioButton *chosen)
{
    for (const Binding &bound : std::as_const(m_bindings)) {
        auto *choice = qobject_cast<QRadioButton *>(bound.control);
        // Option buttons with the same frame as parent are partners. For example, choosing Option2
        // saves Option1's key as off and then Option2's key as on.
        if (choice && choice->parentWidget() == chosen->parentWidget())
            store(bound.key, storedText(bound.key, choice->isChecked()));
    }
}

bool OptionsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Moves, resizes, font and style changes all shift Check2's caption, so Text3 is placed again
    // each time; the events are passed on, never consumed.
    if (watched == Check2) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            placeText3();
            break;
        default:
            break;
        }
        return false;
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // Apart from Check2, only focus changes of the five fields matter here.
    if (!edit || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
        return false;
    // Switching to another window (a message box among them) or opening a menu does not enter
    // or leave the field; only moving the focus inside this window does.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // Entering a field selects all of its text, except in Text5, which gets no selection.
        if (edit != Text5)
            selectAllFromStart(edit);
        else
            QTimer::singleShot(0, edit, [edit] { edit->deselect(); }); // not even the Tab key's select-all
    } else if (m_quietFocus == 0) {
        // Ignored while a message box and the focus return that follows it are under way, so one
        // bad entry does not keep reporting itself.
        validateLater(edit);
    }
    return false;
}

void OptionsPanel::placeText3()
{
    QStyleOptionButton option;
    option.initFrom(Check2);
    option.text = Check2->text();
    // The style gives where the caption text begins; Text3 starts two blanks into the gap and
    // spans all but two of its 19 blanks. Example: with 4-pixel blanks it is 68 pixels wide.
    const QRect caption = Check2->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, Check2);
    const QFontMetrics metrics(Check2->font());
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const int left = Check2->x() + caption.x() + metrics.horizontalAdvance(captions::kCheck2BeforeGap) + 2 * blank;
    const int width = (captions::kCheck2GapBlanks - 2) * blank;
    // The field's preferred height, but at most 4 more than Check2, centred on it. Example:
    // sizeHint 26 and Check2 20 give 24, placed 2 above Check2's top.
    const int height = qMin(Text3->sizeHint().height(), Check2->height() + 4);
    Text3->setGeometry(left, Check2->y() + (Check2->height() - height) / 2, width, height);
    Text3->raise();
}

void OptionsPanel::validateLater(QLineEdit *field)
{
    // After the focus change has finished: a box opened in the middle of it would leave the
    // focus half-moved.
    QTimer::singleShot(0, this, [this, field = QPointer<QLineEdit>(field)] {
        // The QPointer is null if the field is gone before this runs, and then nothing happens.
        if (field)
            validate(field);
    });
}

void OptionsPanel::validate(QLineEdit *field)
{
    // A check set off by the focus moves of an open message box shows no second box.
    if (m_quietFocus > 0)
        return;
    const std::optional<QString> message = validationMessage(fieldOf(field), field->text());
    if (!message)
        return;
    // The counter covers the box and the setFocus below, so the focus-outs they cause neither
    // validate nor queue another check.
    Nesting quiet(m_quietFocus);
    messageBoxes().inform(AppTitle(), *message);
    // The field gets the focus back so the entry can be corrected; its text is left as it is.
    field->setFocus(Qt::OtherFocusReason);
    if (field != Text5)
        selectAllFromStart(field);
}

void OptionsPanel::selectAllFromStart(QLineEdit *field)
{
    // Later, so that the mouse press that brought the focus does not put the caret back.
    QTimer::singleShot(0, field, [field] {
        const int length = static_cast<int>(field->text().size());
        // Selects from the end back to the start, so the caret ends at 0 and the start of a long
        // text stays in view. Example: "5865" gives setSelection(4, -4).
        field->setSelection(length, -length);
    });
}

Key OptionsPanel::keyOf(const QWidget *control) const
{
    for (const Binding &bound : m_bindings) {
        if (bound.control == control)
            return bound.key;
    }
    // A control missing from the bindings fails as an invalid property value instead of giving a
    // key.
    fail(failures::invalidPropertyValue());
}

QWidget *OptionsPanel::controlOf(Key key) const
{
    for (const Binding &bound : m_bindings) {
        if (bound.key == key)
            return bound.control;
    }
    // nullptr for an unbound key; restore(Key) turns that into a failure.
    return nullptr;
}

OptionField OptionsPanel::fieldOf(const QLineEdit *edit) const
{
    if (edit == Text1)
        return OptionField::Text1;
    if (edit == Text2)
        return OptionField::Text2;
    if (edit == Text3)
        return OptionField::Text3;
    if (edit == Text4)
        return OptionField::Text4;
    // Any field that is not one of the first four, Text5 among them, counts as Text5.
    return OptionField::Text5;
}

} // namespace tessa
