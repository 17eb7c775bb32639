#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class TGRXMLReader;

// The settings of one user on one form (column widths, last choices, ...),
// kept as a property tree in the RIRERERERO row named after both. Loaded when
// created; written by Save. Freed with the form that owns it.
class TEnvironmentPesist : public QObject {
    Q_OBJECT
public:
    // Builds the key from the logged user and the owner's objectName, then loads.
    explicit TEnvironmentPesist(QObject* owner);
    ~TEnvironmentPesist() override;

    // The logged user's key. The run-time information installs it at start-up;
    // until then (and when it is unset) the key is 0.
    static std::function<qint64()> UserKeySource;

    // "U" + the user key padded with zeros to 10 digits + "_F" + the form's
    // name, upper case: U0000000057_FFRMPEDIDOSAIDA.
    static QString MakeKey(qint64 userKey, const QString& formName);

    QString Key() const { return m_key; }
    TGRXMLReader* Reader() const { return m_reader; }
    bool Loaded() const { return m_loaded; }

    void Load();
    // Writes nothing when the stored text already equals the tree's text.
    void Save();
    void SetValue(const QString& name, const QString& typeName, const QVariant& value);
    // The value by its stored type; a missing parameter is a business refusal.
    QVariant GetValue(const QString& name) const;
    bool HasValue(const QString& name) const;
    // The value, or null when the parameter does not exist; never raises.
    QVariant ReadValue(const QString& name) const;

private:
    QString m_key;
    TGRXMLReader* m_reader;
    bool m_loaded = false;
};
