#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

class TNotaEntrada;

// The notes of a supplier's ".001" files as read, before any is written:
// file headers, note headers, items, instalments, the totals of each note
// and the file trailers, tied by the order of their records; and the
// critique of the run, which the screen lists.
class TPedidoNotaBufferHandle final {
public:
    struct THeaderArquivo {
        int IdFileHeader = 0;
        QString ArquivoFisico;
        int FkCliFor = 0;
        QString NomeCliFor;
        QDate DataArquivo;
    };
    struct THeaderNota {
        int IdNotaHeader = 0;
        int IdFileHeader = 0;
        int FkOperNota = 0;
        int FkEmpresa = 0;
        QString FkSerie;
        int NotaFiscal = 0;
        TKxDecimal DescontoNota;
        TKxDecimal EncargoFinanceiro;
        QDate DataEmissao;
        QDate DataEntrada;
        QString EmissaoPropria;
        int CodigoEmissor = 0;
        int FkTransp = 0;
        QString DesdobramentoIPI;
        int FkCondPagto = 0;
    };
    struct TItem {
        int IdNotaHeader = 0;
        QString FkMacro;
        QString FkOperFisica;
        qint64 CodigoItem = 0;
        QString DescricaoItem;
        QString UnidadeMedida;
        TKxDecimal Quantidade;
        TKxDecimal ValorUnitario;
        TKxDecimal PercentualDesconto;
        QString SubstituicaoTrib;
        TKxDecimal BaseCalculoICMS;
        TKxDecimal PercentualICMS;
        TKxDecimal PercentualRedICMS;
        TKxDecimal ValorTotalIPI;
        int FkCentroCusto = 0;
        QString FkCfop;
    };
    struct TTotalItens {
        int IdNotaHeader = 0;
        TKxDecimal SomatorioQuantidade;
        TKxDecimal SomatorioVlrUnitario;
        int QuantidadeItemNaoSubst = 0;
        TKxDecimal SomaTotalIPI;
        TKxDecimal SomaTotalICMSSubst;
        TKxDecimal SomaTotalICMSNaoSubst;
        int QuantidadeRegistrosItens = 0;
        TKxDecimal SomaTotalBaseIcms;
        TKxDecimal SomaTotalPercentualIcms;
    };
    struct TParcela {
        int IdNotaHeader = 0;
        int NumeroParcela = 0;
        QDate DataVencimento;
        TKxDecimal ValorParcela;
        QString GerarFinanceiro;
    };
    struct TTotalParcelas {
        int IdNotaHeader = 0;
        TKxDecimal SomaValorParcelas;
        int QuantidadeRegistrosParcelas = 0;
        bool Informada = false;
    };
    struct TTrailer {
        int IdFileHeader = 0;
        int QuantidadeRegistrosNotas = 0;
        int QuantidadeRegistrosItens = 0;
        int QuantidadeRegistrosParcelas = 0;
        int QuantidadeTotalRegistros = 0;
    };
    struct TCritica {
        QString Nota;
        QString Campo;
        QString Mensagem;
    };

    TPedidoNotaBufferHandle() = default;

    // Empties every table and starts the numbering again.
    void Limpa();

    void AddHeaderArquivo(int cliFor, const QString& nomeCliFor, const QString& arquivo, const QDate& data);
    // Stamps the note with the next note number and the current file.
    void AddHeaderNota(THeaderNota nota);
    void AddItem(TItem item);
    void AddTotalItens(TTotalItens total);
    void AddParcela(int numero, const QString& gerarFinanceiro, const TKxDecimal& valor, const QDate& vencimento);
    void AddTotalParcelas(int quantidade, const TKxDecimal& soma);
    void AddTrailer(int notas, int itens, int parcelas, int total);

    // Writes every note read, each in its own transaction: a note that fails
    // leaves nothing and the others stay. Then renames each file ".Ok", or
    // ".Err" when any of its notes failed.
    void GeraNotas();

    void AddCritica(const QString& nota, const QString& campo, const QString& mensagem);
    // Renames the file in its folder to its name before the first "." and
    // ".Err" or ".Ok"; a refused rename adds a critique row naming the file.
    void RenomeiaArquivo(const QString& caminho, bool falhou);

    const QVector<THeaderArquivo>& HeaderArquivo() const { return m_arquivos; }
    const QVector<THeaderNota>& HeaderNota() const { return m_notas; }
    const QVector<TItem>& Itens() const { return m_itens; }
    const QVector<TParcela>& Parcelas() const { return m_parcelas; }
    const QVector<TTrailer>& Trailer() const { return m_trailers; }
    const QVector<TCritica>& Critica() const { return m_critica; }

private:
    // True when the note was saved.
    bool GeraNota(TNotaEntrada& objeto, const THeaderArquivo& arquivo, const THeaderNota& nota);

    int m_arquivo = 0;
    int m_nota = 0;
    QVector<THeaderArquivo> m_arquivos;
    QVector<THeaderNota> m_notas;
    QVector<TItem> m_itens;
    QVector<TTotalItens> m_totalItens;
    QVector<TParcela> m_parcelas;
    QVector<TTotalParcelas> m_totalParcelas;
    QVector<TTrailer> m_trailers;
    QVector<TCritica> m_critica;
    QHash<QString, bool> m_produtosVistos;
    QHash<QString, bool> m_unidadesVistas;
};

// Reads a supplier's ".001" file into the buffer through a stored EDI layout
// whose records are named "0", "1", "3A", "3B", "5A", "5B" and "9".
class TPedidoNotaImportHandle final {
public:
    TPedidoNotaImportHandle() = delete;

    static void ImportaArquivo(TPedidoNotaBufferHandle& buffer, const QString& caminho, qint64 layout);
    // The ".001" files of the folder, by name.
    static QStringList ArquivosDaPasta(const QString& pasta);
};
