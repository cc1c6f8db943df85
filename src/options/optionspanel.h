#pragma once

#include "optionrules.h"
#include "playoptions.h"
#include "settingsstore.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessa {

// The play options of the main window: nine framed groups whose every change is stored at once,
// whose dependent fields follow their check box or option button, and whose text fields warn
// (and take the focus back) when left with a value that playback cannot use.
// Playback reads the options live through PlayOptionsSource, never a copy.
class OptionsPanel : public QWidget, public PlayOptionsSource
{
    Q_OBJECT

public:
    explicit OptionsPanel(QWidget *parent = nullptr);
    ~OptionsPanel() override;

    // PlayOptionsSource
    bool loopVideos() const override;
    bool hideChrome() const override;
    QString hideChromeSeconds() const override;
    bool randomStart() const override;
    bool limitPlayLength() const override;
    QString playLengthSeconds() const override;
    bool muteAudio() const override;
    bool playAllVideos() const override;
    bool playOnlyCount() const override;
    QString simultaneousCount() const override;
    bool playRandomly() const override;
    bool playInOrder() const override;
    QString playerHeight() const override;
    QString playerWidth() const override;

    // Start-up: sets a control from its stored value with the same change handling as a user's
    // change (dependent fields follow) but writes nothing back, since the value came from the
    // store. A stored value that does not convert throws Failure and leaves the control as it was.
    void restore(QLineEdit *field);
    void restore(QCheckBox *box);
    void restore(QRadioButton *button);
    // The same for the control that shows `key` (start-up walks the key table with this).
    void restore(settings::Key key);
    // Text4 is disabled while "Play all videos" is chosen, enabled while "Play only" is.
    void applyPlayAtTimeRule();

    // The "?" of "Play only": the help message, under its own error trap.
    void PushButton6_Click();

    // Fills both sizes (twips) as if typed, stored and validated like typed values.
    void fillSize(int heightTwips, int widthTwips);

    QGroupBox *Frame1 = nullptr; // "Height For All"
    QGroupBox *Frame2 = nullptr; // "Width For All"
    QGroupBox *Frame3 = nullptr; // "Play Options"
    QGroupBox *Frame4 = nullptr; // "Hide Options"
    QGroupBox *Frame5 = nullptr; // "Play At Time Options"
    QGroupBox *Frame6 = nullptr; // "Random Options"
    QGroupBox *Frame7 = nullptr; // "Play Length Option"
    QGroupBox *Frame8 = nullptr; // "Audio Options"
    QGroupBox *Frame9 = nullptr; // "Random Option"

    QCheckBox *Check1 = nullptr; // LoopVideos
    QCheckBox *Check2 = nullptr; // HideChrome
    QCheckBox *Check3 = nullptr; // RandomStart
    QCheckBox *Check4 = nullptr; // LimitPlayLength
    QCheckBox *Check5 = nullptr; // MuteAudio

    QRadioButton *Option1 = nullptr; // PlayAllVideos
    QRadioButton *Option2 = nullptr; // PlayOnlyCount
    QRadioButton *Option3 = nullptr; // PlayRandomly
    QRadioButton *Option4 = nullptr; // PlayInOrder

    QLineEdit *Text1 = nullptr; // PlayerHeight, twips
    QLineEdit *Text2 = nullptr; // PlayerWidth, twips
    QLineEdit *Text3 = nullptr; // HideChromeSeconds, over the blanks of Check2's caption
    QLineEdit *Text4 = nullptr; // SimultaneousCount
    QLineEdit *Text5 = nullptr; // PlayLengthSeconds

    QLabel *Label2 = nullptr;           // " videos at a time"
    QPushButton *PushButton6 = nullptr; // "?"
    // "Fit", beside the two sizes: asks for sizes that fit the next start's windows on the screen.
    QPushButton *fitButton = nullptr;

signals:
    void fitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void layOutControls();
    void connectChangeHandling();
    void placeText3();

    void bindControls();
    void store(settings::Key key, const QString &value);
    void storeChoices(const QRadioButton *chosen);

    void showPixelSize(QLineEdit *field);
    void validateLater(QLineEdit *field);
    void validate(QLineEdit *field);
    static void selectAllFromStart(QLineEdit *field);

    settings::Key keyOf(const QWidget *control) const;
    QWidget *controlOf(settings::Key key) const;
    OptionField fieldOf(const QLineEdit *field) const;

    // Which control shows which stored option; everything else about a key is the key table's.
    struct Binding
    {
        settings::Key key;
        QWidget *control;
    };
    QList<Binding> m_bindings;

    int m_restoring = 0;  // > 0 while start-up sets controls: nothing is written back
    int m_quietFocus = 0; // > 0 while a warning is up or the focus is being put back
};

} // namespace tessa
