#pragma once

#include "kxboundlabel.h"
#include "kxexitcontrol.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>

class QAction;
class QWidget;

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// clMoneyGreen, the focus colour of the captioned controls.
inline QColor KxColorMoneyGreen() { return QColor(192, 220, 192); }

// The control whose action button is running its action, while it runs; the
// form launcher takes that control's Action. nullptr otherwise.
QWidget* KxLinkSender();

// What every captioned control carries beside itself: the caption label, the
// small action button, and the focus colour. Owned by the control (a child
// QObject); follows the control's moves, resizes, showing and enabling.
class TKxCaptioned final : public QObject {
    Q_OBJECT
public:
    TKxCaptioned(QWidget* control, int imageIndex);
    ~TKxCaptioned() override;

    QString Caption() const;
    void SetCaption(const QString& value);
    QFont CaptionFont() const;
    void SetCaptionFont(const QFont& value);
    TLabelPosition CaptionPosition() const { return m_position; }
    void SetCaptionPosition(TLabelPosition value);
    int CaptionSpace() const { return m_space; }
    void SetCaptionSpace(int value);
    QAction* Action() const { return m_action; }
    void SetAction(QAction* value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);

    QColor ColorFocus = KxColorMoneyGreen();
    // For the screens' required-field checks and the code lookup; no behaviour here.
    bool ValidEmpty = false;
    QString ValidMessage;
    std::function<void(QWidget*)> OnBeforeLink;
    std::function<void(QWidget*)> OnAfterLink;

    TKXBoundLabel* SubLabel() const { return m_label; }
    QToolButton* Button() const { return m_button; }

    // Places label and button by the control's geometry and CaptionPosition.
    void PlaceLabel();
    // A control's minimum size hint widened to its caption above or below it,
    // so that a layout never lets one caption run into the next.
    QSize MinimoComLegenda(const QSize& hint) const;
    // Focus colour: remembered and switched on entering, restored on leaving.
    void EnterColour();
    void LeaveColour();
    // The click of the action button: runs the enabled action with the control
    // as sender between OnBeforeLink and OnAfterLink; answers whether it ran.
    // Does not focus the control (the caller does, last).
    bool RunAction();

    // The program's pictures for the action buttons, by ImageIndex, used when
    // the action has no icon of its own.
    static QList<QIcon>& Images();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtonPicture();

    QWidget* m_control;
    QPointer<TKXBoundLabel> m_label;
    QPointer<QToolButton> m_button;
    QPointer<QAction> m_action;
    TLabelPosition m_position = lpAbove;
    int m_space = 3;
    int m_imageIndex;
    QColor m_colorBefore;
    bool m_colourSwitched = false;
};

// Widens the spacing and margins of the layouts under a screen wherever a
// captioned control sits with its caption above or below it, so that the
// caption, which lies outside the control, never covers the row before or
// falls out of its container. Only grows what is too small; may run again.
void KxReservaLegendas(QWidget* raiz);

// The caption properties each captioned control publishes, over its m_captioned.
#define KX_CAPTIONED_PROPERTIES                                                                  \
public:                                                                                          \
    TKxCaptioned* Captioned() const { return m_captioned; }                                      \
    QString Caption() const { return m_captioned->Caption(); }                                   \
    void SetCaption(const QString& value) { m_captioned->SetCaption(value); }                    \
    QFont CaptionFont() const { return m_captioned->CaptionFont(); }                             \
    void SetCaptionFont(const QFont& value) { m_captioned->SetCaptionFont(value); }              \
    TLabelPosition CaptionPosition() const { return m_captioned->CaptionPosition(); }            \
    void SetCaptionPosition(TLabelPosition value) { m_captioned->SetCaptionPosition(value); }    \
    int CaptionSpace() const { return m_captioned->CaptionSpace(); }                             \
    void SetCaptionSpace(int value) { m_captioned->SetCaptionSpace(value); }                     \
    QAction* Action() const { return m_captioned->Action(); }                                    \
    void SetAction(QAction* value) { m_captioned->SetAction(value); }                            \
    int ImageIndex() const { return m_captioned->ImageIndex(); }                                 \
    void SetImageIndex(int value) { m_captioned->SetImageIndex(value); }                         \
    QColor ColorFocus() const { return m_captioned->ColorFocus; }                                \
    void SetColorFocus(const QColor& value) { m_captioned->ColorFocus = value; }                 \
    bool ValidEmpty() const { return m_captioned->ValidEmpty; }                                  \
    void SetValidEmpty(bool value) { m_captioned->ValidEmpty = value; }                          \
    QString ValidMessage() const { return m_captioned->ValidMessage; }                           \
    void SetValidMessage(const QString& value) { m_captioned->ValidMessage = value; }            \
    void SetOnBeforeLink(std::function<void(QWidget*)> f) { m_captioned->OnBeforeLink = std::move(f); } \
    void SetOnAfterLink(std::function<void(QWidget*)> f) { m_captioned->OnAfterLink = std::move(f); }   \
    TKXBoundLabel* SubLabel() const { return m_captioned->SubLabel(); }                          \
                                                                                                 \
protected:                                                                                       \
    TKxCaptioned* m_captioned = nullptr;                                                         \
                                                                                                 \
public:
