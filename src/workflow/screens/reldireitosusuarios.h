#pragma once

#include "kxprint.h"

#include <QString>
#include <QVector>

#include <memory>

class TGRXMLReader;

// One user's summary of rights, printed from the user wizard: name and login,
// approval-limit levels, and cell by cell every activity he may use with its
// insert, change and delete rights ("Sim"/"Não").
class TRelDireitosUsuarios final : public TKxPrint {
public:
    // One activity of one of the user's cells.
    struct TDireito {
        QString Celula;
        QString Modulo;
        QString Direito;
        QString Inserir;
        QString Alterar;
        QString Excluir;
    };

    TRelDireitosUsuarios();
    ~TRelDireitosUsuarios() override;

    qint64 IdCooperador() const { return m_idCooperador; }
    void SetIdCooperador(qint64 value) { m_idCooperador = value; }

    // What the last run read.
    QString Nome() const { return m_nome; }
    QString Login() const { return m_login; }
    const QVector<TDireito>& Direitos() const { return m_direitos; }
    // Descriptions of the user's levels joined by ", "; empty: none.
    QString Alcadas() const { return m_alcadas; }

    // Reads the user, his rights and levels from the default connection.
    void Carrega();

protected:
    void PrintReport() override;

private:
    void ProximaLinha();
    void Regua();
    void Cabecalho();
    void Corpo();

    qint64 m_idCooperador = 0;
    int m_linha = 0;
    QString m_nome;
    QString m_login;
    QVector<TDireito> m_direitos;
    QString m_alcadas;
    std::unique_ptr<TGRXMLReader> m_parametros;
};
