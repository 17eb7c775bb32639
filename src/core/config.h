#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class TGRXMLReader;
class TKxDataSet;

// The system's settings behind one interface. The name "CONFIGGER" is the
// general configuration: the columns of the one row of CONFIGGERAL, read by a
// fresh query on every call so that another workstation's change is seen at
// once, and never written from here. Any other name is a named configuration:
// an XML property tree kept in the RIRERERERO row of that name, loaded once,
// changed in memory and written by Save. Always on the default connection.
class TConfig {
public:
    explicit TConfig(const QString& name);
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    static const QString GeneralName;  // "CONFIGGER"

    QString Name() const { return m_name; }
    bool IsGeneral() const { return m_name == GeneralName; }
    // The tree of a named configuration; callers may walk or build it directly.
    TGRXMLReader* Reader() const { return m_reader.get(); }
    bool Loaded() const { return m_loaded; }

    void Load();
    // Writes nothing when the stored text already equals the tree's text.
    // Starts no transaction of its own.
    void Save();

    // General: the column as text ("" for null); a missing column fails with
    // the data set's field-not-found error. Named: the parameter at the dotted
    // path by its stored type; a missing one is a business refusal.
    QVariant GetValue(const QString& name);
    // General: the column read as a Boolean (a null column is not set).
    // Named: whether the parameter exists, whatever its value.
    bool IsSet(const QString& name);
    // Reaches the database only through Save, and never for the general configuration.
    void SetValue(const QString& name, const QString& typeName, const QVariant& value);

    // This configuration's row, opened; the caller frees it.
    std::unique_ptr<TKxDataSet> OpenRow() const;

    // The RIRERERERO row of a key, shared with the per-user settings.
    static std::unique_ptr<TKxDataSet> OpenSettingsRow(const QString& key);
    // Reader off, the row's text loaded when the row exists, reader on again.
    static void LoadSettings(const QString& key, TGRXMLReader* reader);
    // Names the row in the tree's "CONFIG_NAME", then inserts or updates the
    // row, unless its text already equals the tree's.
    static void SaveSettings(const QString& key, TGRXMLReader* reader);
    // The refusal for a parameter a tree does not hold.
    static QString MissingParameterMessage(const QString& name);

private:
    QString m_name;
    std::unique_ptr<TGRXMLReader> m_reader;
    bool m_loaded = false;
};

// While one lives on this thread, the general configuration's row is read
// once and serves every GetValue, IsSet and OpenRow of the general
// configuration: a run over many documents asks the same parameters for each.
// Scopes nest; the row goes with the outermost, so nothing read inside one
// outlives it. Named configurations are not affected.
class TConfigGeralEscopo final {
public:
    TConfigGeralEscopo();
    ~TConfigGeralEscopo();
    TConfigGeralEscopo(const TConfigGeralEscopo&) = delete;
    TConfigGeralEscopo& operator=(const TConfigGeralEscopo&) = delete;
};

// The program-wide general configuration, created on first use and kept to the end.
TConfig* GetConfigGeral();
