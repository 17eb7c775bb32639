#pragma once

#include "linhasci.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TKxField;
class TProcLibCtbe;
struct TSqlComando;

// The base of the movement exporters: the statement's data set, the line
// list, the shared run and the cost-centre block of a note.
class TExportacaoSCIHandle {
public:
    TExportacaoSCIHandle();
    virtual ~TExportacaoSCIHandle();
    TExportacaoSCIHandle(const TExportacaoSCIHandle&) = delete;
    TExportacaoSCIHandle& operator=(const TExportacaoSCIHandle&) = delete;

    const QStringList& Linhas() const { return m_linhas; }
    // Whether the last run wrote its file.
    bool Gravou() const { return m_gravou; }

protected:
    // Opens the statement, orders it and writes one line per row; no rows:
    // the message and no file (an existing one stays as it was).
    void Executa(const QString& caminho, const TSqlComando& comando, const QString& ordem);
    // Runs over an opened data set (from step 4 of the shared run).
    void Escreve(const QString& caminho, bool espera = true);
    virtual QString MontaLinha() = 0;

    TKxField* Campo(const char* nome);
    QString Texto(const char* nome);
    TKxDecimal Numero(const char* nome);
    qint64 Inteiro(const char* nome);
    QDate Data(const char* nome);
    // The note's nine cost-centre pairs.
    QString CentrosCusto(qint64 nota);

    std::unique_ptr<TKxDataSet> m_dados;
    QStringList m_linhas;
    bool m_gravou = false;

private:
    QHash<const char*, TKxField*> m_campos;
    std::unique_ptr<TProcLibCtbe> m_libCtbe;
    QHash<qint64, QString> m_centros;
};
