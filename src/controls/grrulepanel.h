#pragma once

#include <QWidget>

enum class TGRRuleOrientation { rhVertical, rhHorizontal };
// Which rulers a layout page shows.
enum TGRRules { rpHorizontal, rpVertical, rpBoth, rpNone };

// The ruler shown beside a layout grid: a tick every Space pixels, every
// Interval-th one long and numbered. Colours are kept as the layouts store
// them (BGR integers).
class TGRRulePanel : public QWidget {
    Q_OBJECT
public:
    explicit TGRRulePanel(QWidget* parent = nullptr);

    int Space() const { return m_space; }
    void SetSpace(int value);
    int Interval() const { return m_interval; }
    void SetInterval(int value);
    qint32 SpaceColor() const { return m_spaceColor; }
    void SetSpaceColor(qint32 value);
    qint32 IntervalColor() const { return m_intervalColor; }
    void SetIntervalColor(qint32 value);
    TGRRuleOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TGRRuleOrientation value);

    // A BGR colour of the layouts as a Qt colour.
    static QColor ToQColor(qint32 bgr);

    // One tick as painted: where it starts, where it ends, and its number
    // when it is a long one (empty otherwise).
    struct TTick {
        QPoint from;
        QPoint to;
        bool longTick = false;
        int number = 0;
    };
    // The ticks of the current size, in painting order.
    QList<TTick> Ticks() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_space = 16;
    int m_interval = 5;
    qint32 m_spaceColor = 16711680;  // blue
    qint32 m_intervalColor = 255;    // red
    TGRRuleOrientation m_orientation = TGRRuleOrientation::rhHorizontal;
};
