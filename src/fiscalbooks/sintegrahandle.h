#pragma once

#include "sintegrabufferhandle.h"
#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TKxFormatText;

// The Sintegra file of a company for a period: reads its outgoing and/or
// incoming notes, condenses the items of each note into book entries (one per
// participant, note, CFOP and ICMS rate), records the cancelled outgoing
// notes, gathers the products with their stock and cost, builds the record
// rows and writes the file. The wizard sets the parameters, shows the notes
// found (SetDataSource, PesquisaNotas) and starts the generation.
class TSintegraHandle final {
public:
    TSintegraHandle();
    ~TSintegraHandle();
    TSintegraHandle(const TSintegraHandle&) = delete;
    TSintegraHandle& operator=(const TSintegraHandle&) = delete;

    QDate DataInicial;
    QDate DataFinal;
    int Empresa = 0;
    QString Arquivo;     // full path of the file
    QString Contato;
    QString TipoNota = QStringLiteral("S");  // "S" outgoing, "E" incoming, "T" both
    int CodConvenio = 3;   // structure of the file
    int CodNatureza = 3;   // nature of the operations
    int CodFinalidade = 1; // finality, written as given (5 undoes a delivery)
    bool GeraInventario = false;

    // The pause after a duplicate record-50 notice; tests replace it.
    std::function<void()> PausaAviso;

    // One note row as the note statements give it.
    struct TLinha {
        int PkPedidoNota = 0, PkItem = 0, NumeroItem = 0, FkCliFor = 0, Status = 0, Modelo = 0;
        QString NumeroNota, FkCfop, FkSerieNota, Serie, DescZfm, CalcIpi, OutrosIpiSitTrib, CnpjCpf, Ie, Uf,
            TipoPessoa, TipoNota, SitTributaria, FkProduto, Classificacao, DescricaoPro, Unidade;
        QDate DataEmissao, DataEntrada;
        TKxDecimal AliqIcms, TotalGeral, ValorContabil, TotalLiquido, VlrIpiNota, BscIcms, VlrIcms, IsentoIcms,
            OutrosIcms, VlrUnitario, VlrIpiItem, IsentoIpiItem, OutrosIpiItem, VlrIss, BaseIss, BaseIcmsTotal,
            ValorIcmsTotal, IsentoIcmsTotal, OutrosIcmsTotal, VlrSubst, BaseSubst, VlrFrete, VlrSeguro,
            VlrOutrasDesp, QtdItem, TotalBruto, PercDesconto, AliqIpi, AliqRedIcms;
    };
    // The ICMS of one rate inside a book entry.
    struct TAliquota {
        TKxDecimal Aliq, Base, Valor, Isento, Outros;
    };
    // One book entry: the items of a participant's note with one CFOP and rate.
    struct TLancamento {
        int Linha = -1;  // the note row of its first item
        QString Nf, Serie, Emitente;
        int Item = 0;
        TKxDecimal VlNf, VlCtb;
        TKxDecimal Base[5], Valor[5], Isento[5], Outros[5];
        TKxDecimal VlrIpi, IpiIsento, IpiOutros, BaseSubst, VlrSubst;
        QVector<TAliquota> Aliquotas;  // emptied when distributed into the slots
        int AliquotaAtual = -1;
        QSet<int> Itens;
    };
    struct TProduto {
        QString CProd, Uf, CodNbmSh, Descricao, Unidade;
        TKxDecimal Quantidade, Custo, AliqIpi, AliqIcms, RedBsIcms, VBsIcmsSbTb;
    };

    void SetDataSource(TKxDataSource* dataSource);
    // The notes the generation would read, for the review grid.
    void PesquisaNotas(const QString& uf);
    void MarcaNota(int pkNota, bool marcada);
    const QStringList& NotasMarcadas() const { return m_marcadas; }
    TKxDataSet* Query() const { return m_query.get(); }

    // The whole generation; writes the file (nothing when no note is found).
    void GeraSintegra(const QString& uf);

    // Steps of the generation, reachable on their own.
    void GeraRegistro10();
    void GeraRegistro11();
    void GeraLancamentos(const QVector<TLinha>& linhas, bool entrada);
    void AcumulaLancamento(TLancamento& lancamento, const TLinha& linha, bool entrada);
    static void DistribuiAliquotas(TLancamento& lancamento);
    void RegistraCancelada(const TLinha& linha);
    void GeraProdutos(const QVector<TLinha>& linhas);
    void MontaRegistros(const QVector<TLinha>& linhas, int primeiroLancamento);
    void TotalizaRegistro(int tipo, int quantidade);
    void GravaArquivo();
    void EscreveRegistros(TKxFormatText& layout);

    TSintegraBufferHandle& Buffer() { return m_buffer; }
    const QVector<TLancamento>& Lancamentos() const { return m_lancamentos; }
    const QVector<TProduto>& Produtos() const { return m_produtos; }

    // Six digits of a note number: its digits, right-aligned, the last six when longer.
    static QString NumeroSeisDigitos(const QString& numero);
    // The first four digits of a CFOP once its points are gone.
    static QString Cfop4(const QString& cfop);

private:
    struct TEmpresaDados {
        QString Cnpj, Ie, Nome, Municipio, Uf, Fax, Endereco, Numero, Complemento, Bairro, Cep, Telefone;
        int Atividade = 0;
    };

    void CarregaEmpresa();
    QVector<TLinha> LeLinhas();
    TSintegraBufferHandle::TParticipante Participante(const TLinha& linha) const;
    void GeraRegistro50(const TLancamento& lancamento, const TLinha& linha);
    void GeraRegistro51(const TLancamento& lancamento, const TLinha& linha);
    void GeraRegistro53(const TLancamento& lancamento, const TLinha& linha);
    void GeraRegistro54(const TLinha& linha);
    void GeraRegistro74(const TProduto& produto);
    void GeraRegistro75(const TProduto& produto);
    bool Registra51() const { return m_empresa.Atividade == 1 || m_empresa.Atividade == 3; }

    std::unique_ptr<TKxDataSet> m_query;
    TSintegraBufferHandle m_buffer;
    TEmpresaDados m_empresa;
    QVector<TLancamento> m_lancamentos;
    QVector<TProduto> m_produtos;
    QSet<QString> m_chavesProdutos;
    QSet<QString> m_chaves50, m_chaves54, m_chaves74, m_chaves75, m_chavesCanceladas;
    QStringList m_marcadas;
    QDate m_hoje;
};
