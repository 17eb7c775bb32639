#pragma once

#include "importacaolayout.h"

#include <QString>
#include <QVector>

// One line of a contact file: a contact person of an existing client.
struct TCliContatoImpLinha {
    QString CODCONTATO, NOMECONTATO, DEPTOCONTATO, FONECONTATO, PADRAO, RAMAL, EMAIL, CLIENTE, CELCONTATO, FAX,
        MENS_ERRO, INDICACAO, DATAANIVERSARIO, IM;
    bool Recusada = false;  // a line longer than its layout
};

// The buffer of the contact import.
class TCliContatoImpBufferHandle final {
public:
    QVector<TCliContatoImpLinha> Linhas;
    static constexpr int TamanhoMensagem = 150;
};

// Adds contact persons to clients found by their reference; lines naming no
// client are dropped while reading.
class TCliContatoImpHandle final {
public:
    QString Modo = QStringLiteral("G");
    TImportacaoContagem Contagem;
    QString Erro;

    void LeArquivoLayout(const QString& arquivo, qint64 layout, TCliContatoImpBufferHandle& buffer);
    void ValidaRegistros(TCliContatoImpBufferHandle& buffer);
    void GravaContatos(TCliContatoImpBufferHandle& buffer);

    // The client's key and person type; key 0 when no client has the reference.
    static qint64 BuscaCliente(const QString& referencia, QString* tipoPessoa = nullptr);
};
