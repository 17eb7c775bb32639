#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QtGlobal>

// An exact decimal: Units / 10^Scale. NUMERIC and DECIMAL columns arrive as
// this, never through a double, and money (currency) is a TKxDecimal of scale 4.
class TKxDecimal {
public:
    TKxDecimal() = default;
    TKxDecimal(qint64 units, int scale) : m_units(units), m_scale(scale) {}

    qint64 Units() const { return m_units; }
    int Scale() const { return m_scale; }

    // Decimal rounding as a person does it (half away from zero) to `scale` places;
    // a larger scale pads with zeros. Throws EKxError on overflow.
    TKxDecimal Rescaled(int scale) const;
    double ToDouble() const;
    // "1234.56" (dot, no thousands) for machine use.
    QString ToString() const;

    // The double's shortest decimal text, rounded half away from zero: 2.675 to two places is 2.68.
    static TKxDecimal FromDouble(double value, int scale);
    // Accepts "1234,56", "1234.56", "-0,5", "1.234,56" (Brazilian thousands) and plain integers.
    static bool TryParse(const QString& text, TKxDecimal* out);

    static TKxDecimal FromInt(qint64 value) { return TKxDecimal(value, 0); }

    // Compares by value, whatever the two scales.
    int Compare(const TKxDecimal& other) const;
    bool operator==(const TKxDecimal& o) const { return Compare(o) == 0; }
    bool operator!=(const TKxDecimal& o) const { return Compare(o) != 0; }
    bool operator<(const TKxDecimal& o) const { return Compare(o) < 0; }
    bool operator<=(const TKxDecimal& o) const { return Compare(o) <= 0; }
    bool operator>(const TKxDecimal& o) const { return Compare(o) > 0; }
    bool operator>=(const TKxDecimal& o) const { return Compare(o) >= 0; }

    bool IsZero() const { return m_units == 0; }
    int Sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }
    TKxDecimal Abs() const;

    // Sums and differences are exact at the larger scale. A product is exact
    // (scale a + b) while it fits 18 digits; past that it is rounded half away
    // from zero to the largest scale that fits, never below the larger input
    // scale. Whatever does not fit throws EKxError.
    TKxDecimal operator+(const TKxDecimal& o) const;
    TKxDecimal operator-(const TKxDecimal& o) const;
    TKxDecimal operator-() const;
    TKxDecimal operator*(const TKxDecimal& o) const;
    // Dividido at max(10, both scales).
    TKxDecimal operator/(const TKxDecimal& o) const;
    TKxDecimal& operator+=(const TKxDecimal& o) { return *this = *this + o; }
    TKxDecimal& operator-=(const TKxDecimal& o) { return *this = *this - o; }
    TKxDecimal& operator*=(const TKxDecimal& o) { return *this = *this * o; }

    // The quotient rounded half away from zero to `scale` places; a zero divisor
    // throws EKxError.
    TKxDecimal Dividido(const TKxDecimal& divisor, int scale) const;

private:
    qint64 m_units = 0;
    int m_scale = 0;
};
Q_DECLARE_METATYPE(TKxDecimal)

// A server timestamp to 1/10000 of a second. QDateTime stops at the millisecond,
// so timestamps travel as this and convert to QDateTime where shown or edited.
class TKxTimeStamp {
public:
    TKxTimeStamp() = default;
    TKxTimeStamp(const QDate& date, qint64 ticks) : m_date(date), m_ticks(ticks) {}
    explicit TKxTimeStamp(const QDateTime& value);

    bool IsValid() const { return m_date.isValid(); }
    QDate Date() const { return m_date; }
    // Ten-thousandths of a second since midnight.
    qint64 Ticks() const { return m_ticks; }
    QDateTime ToDateTime() const;

    bool operator==(const TKxTimeStamp& o) const { return m_date == o.m_date && m_ticks == o.m_ticks; }
    bool operator!=(const TKxTimeStamp& o) const { return !(*this == o); }
    bool operator<(const TKxTimeStamp& o) const {
        return m_date < o.m_date || (m_date == o.m_date && m_ticks < o.m_ticks);
    }

private:
    QDate m_date;
    qint64 m_ticks = 0;
};
Q_DECLARE_METATYPE(TKxTimeStamp)

// Registers the QVariant conversions of the two types above (to double/QString,
// to QDateTime/QDate/QString; a timestamp's text is "yyyy-MM-ddThh:mm:ss.ffff").
// Called once at start-up and by the tests' main; safe to call more than once.
void KxRegisterValueTypes();
