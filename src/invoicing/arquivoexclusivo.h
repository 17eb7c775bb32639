#pragma once

#include <QString>

#include <functional>
#include <memory>

// The exclusive lock of one note series in one company, so that two
// workstations never number and print notes of that series at once. The lock
// is the system's lock on an open file in the shared temporary folder (the
// user's data folder when none is configured): it is freed when the object
// dies, and by the system when the program dies.
class TArquivoExclusivo final {
public:
    ~TArquivoExclusivo();
    TArquivoExclusivo(const TArquivoExclusivo&) = delete;
    TArquivoExclusivo& operator=(const TArquivoExclusivo&) = delete;

    // Waits for the lock, trying again about every 200 ms while the wait box
    // shows; null when the user gave up (see InstalaDesistencia). A series
    // with characters other than letters, digits, "-" and "_" is refused.
    static std::unique_ptr<TArquivoExclusivo> Abre(const QString& pasta, const QString& serie, int empresa);
    // The file's name: series and company kept apart, so "1"+"23" and
    // "12"+"3" never name the same lock; only the series' letters, digits,
    // "-" and "_" count, so the name never leaves the folder. An empty folder
    // means the user's data folder.
    static QString NomeArquivo(const QString& pasta, const QString& serie, int empresa);

    // Whether the user asked to stop waiting (the screens answer ESC). Also
    // lets the screen process its events between tries.
    using TDesistencia = std::function<bool()>;
    // Installs the question and answers the one it replaces.
    static TDesistencia InstalaDesistencia(TDesistencia desistencia);

    QString Caminho() const { return m_caminho; }

private:
    TArquivoExclusivo(int descritor, const QString& caminho) : m_descritor(descritor), m_caminho(caminho) {}

    int m_descritor = -1;
    QString m_caminho;
};
