#pragma once

#include "importacaolayout.h"
#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// One line of a product file, as the buffer keeps it.
struct TProdImpLinha {
    QString PK_PRODUTO;
    qint64 FK_GRUPOPROD = 0;
    QString PRODUTOSERVICO;
    QDate DATACADASTRO;
    QString FK_UNIDADEVENDA, FK_UNIDADECOMPRA, FK_UNIDADEESTOQUE, FK_UNIDADEBALANCA;
    QString DESCRICAO;
    QString DESCRICAORED;
    QString MENS_ERRO;
    qint64 FK_CLASFISCAL = 0;
    qint64 FK_FILTRO[6] = {};
    QString OBSERVACOES;
    qint64 FK_CLIFOR = 0;
    int GRUPOINVENTARIO = 0;
    QString CODIGOALTERNATIVO;
    TKxDecimal ESTOQUEMAXIMO, ESTOQUEMINIMO;
    int ENVIARMSGESTMIN = 0;
    qint64 AUTOMACAOFISCAL = 0;
    int ORIGEMPRODUTO = 0;
    QString PRODEQUIVALENTE1, PRODEQUIVALENTE2;
    qint64 LOCALESTOQUE[4] = {};
    // A value the register cannot hold (a code past its width, a line longer
    // than the layout): the row is listed and never written.
    bool Recusada = false;
    // The validation found a problem (code or description missing, product
    // registered): the row is not written even when it carries a tolerated mark.
    bool Invalida = false;
    bool Gravada = false;  // written by the last import step
};

// The buffer of the product import: the rows of the last file read, kept
// until the next reading or the screen's close.
class TProdImpBufferHandle final {
public:
    QVector<TProdImpLinha> Linhas;
    static constexpr int TamanhoMensagem = 250;
};

// Reads, validates and writes products from a layout file or a spreadsheet.
// Units and groups the file names and the database lacks are made while
// reading, so they stay even when nothing is imported.
class TProdImpHandle final {
public:
    QString Modo = QStringLiteral("G");  // "G" validate and import, "V" validate only
    QString ProdutoServico = QStringLiteral("P");
    TImportacaoContagem Contagem;
    QString MensagemUnidade;
    QString MensagemGrupo;

    void LeArquivoLayout(const QString& arquivo, qint64 layout, qint64 grupoPadrao, TProdImpBufferHandle& buffer);
    void LeArquivoExcel(const QString& arquivo, TProdImpBufferHandle& buffer);
    void ValidaRegistros(TProdImpBufferHandle& buffer);
    // Writes the buffer (in mode "G") inside the caller's transaction and
    // rewrites the log; answers the number of products written.
    int GravaProdutos(TProdImpBufferHandle& buffer);

    static int ProdutoCadastrado(const QString& codigo);
    QString BuscaUnidade(const QString& codigo);
    qint64 BuscaGrupo(qint64 grupo);
    static qint64 BuscaFiltro(const QString& codigo, int tipo);
    static int GrupoInventario(const QString& nome);

    // "ProdLog.TXT" beside the program when that folder is writable, else in
    // the user's data folder.
    static QString CaminhoLog();
    // Where the log goes; tests point it elsewhere.
    QString ArquivoLog = CaminhoLog();

private:
    void ConfereTamanhos(TProdImpLinha& l);
    // The register's codes in upper case, read once per step (a look-up by
    // UPPER would read the whole table for each line); the products written
    // join them.
    void CarregaCodigos();
    bool Cadastrado(const QString& codigo) const;

    QHash<QString, QString> m_codigos;  // upper case → as stored
};
