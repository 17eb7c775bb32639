#pragma once

#include "importacaolayout.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// One line of a client or supplier file, as the buffer keeps it.
struct TCliImpLinha {
    QString CODCLI, NOMCLI, NOMACE, ENDCLI, BAICLI, MUNCLI, ESTCLI, PAICLI, CEPCLI, TELCLI, CGCCLI, INSCLI, IEENT,
        IECOB, CCMCLI, ENDCOB, BAICOB, MUNCOB, ESTCOB, PAICOB, CEPCOB, CNPJCPFCOB, ENDENT, CNPJCPFENT;
    int PRVENT = 0;
    QString FAX24, CONTAT, EMAIL, CODVEN, ANASINCLI, FAXCLI, TELEXCLI, TEL2CLI, TIPOPESSOA, SITUACAO;
    QDate DCADCLI;
    QString MENS_ERRO;
    int CLIENTE = 0;  // 1 client, 0 supplier
    int PRECLIENTE = 0;
    QString REFERENCIA, HOMEPAGE, FONECLI, EMAILCLI, CELULAR, PONTOREFERENCIACLI;
    int FK_FILTRO3 = 0;
    QString NENDCLI, COMPLENDCLI, DATAANIVERSARIO, IM;
    // A line longer than its layout: listed and never written.
    bool Recusada = false;
};

// The buffer of the client import.
class TCliImpBufferHandle final {
public:
    QVector<TCliImpLinha> Linhas;
    static constexpr int TamanhoMensagem = 150;
};

// Reads, validates and writes clients and suppliers with their addresses and
// contacts. Each row's party, addresses and contacts are written together or
// not at all; an error stops the run there and the rows before it stay.
class TCliImpHandle final {
public:
    QString Modo = QStringLiteral("G");
    TImportacaoContagem Contagem;
    // The message that stopped the last reading or import (empty when none).
    QString Erro;

    void LeArquivoLayout(const QString& arquivo, qint64 layout, TCliImpBufferHandle& buffer);
    void ValidaRegistros(TCliImpBufferHandle& buffer);
    void GravaClientes(TCliImpBufferHandle& buffer);

    static int ClienteCadastrado(const QString& codigo);
    static bool UFCadastrada(const QString& uf);
    static qint64 BuscaMunicipio(const QString& nome, const QString& uf);
    static qint64 BuscaPais(const QString& nome);
    static QString ComplementoEndereco(const QString& texto);
    // A CPF (11 digits) or CNPJ checked by its own rule, without its mask.
    static bool DocumentoValido(const QString& documento);
    // Whether a row's message keeps it out of the register.
    static bool MensagemBloqueia(const QString& mensagem);

private:
    void GravaLinha(const TCliImpLinha& l);
    // The look-ups above, answered once per run: a file names the same
    // states, cities and countries on line after line.
    bool UF(const QString& uf);
    qint64 Municipio(const QString& nome, const QString& uf);
    qint64 Pais(const QString& nome);
    // The references of the register, read once per step; the rows written
    // join them, so a code repeated in the file is written once.
    void CarregaReferencias();

    QHash<QString, bool> m_ufs;
    QHash<QString, qint64> m_municipios;
    QHash<QString, qint64> m_paises;
    QSet<QString> m_referencias;
};
