#pragma once

#include "kxvalues.h"
#include "sqlcomando.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

// The options of one EFD ICMS/IPI file, as the wizard collects them.
struct TSpedFiscalParametros {
    qint64 Empresa = 0;
    QDate DataInicial;
    QDate DataFinal;
    int Finalidade = 0;   // 0 original, 1 substitute
    int ApuracaoIPI = 0;  // 0 monthly, 1 ten-day
    QString ArquivoDestino;
    // The assessment file of the outside fiscal system; empty: none.
    QString ArquivoFiscal;
    QString ContaContabil;
    QStringList ArquivosECF;
    TKxDecimal OutrosDebitosIPI;
    TKxDecimal OutrosCreditosIPI;
    TKxDecimal SaldoAnteriorIPI;
    QString CodigoAjusteIPI;
    QString DescricaoAjusteIPI;
    // Own NF-e get their items (C170) too.
    bool ForcaC170 = false;
    bool GeraInventario = false;
    bool ForcaFatura = false;
    QString MotivoInventario = QStringLiteral("01");
    TKxDecimal AliquotaPis;
    TKxDecimal AliquotaCofins;
    bool PrimeiraEntrega = false;

    // A value typed in the wizard: the number it holds, zero when it holds none.
    static TKxDecimal Valor(const QString& texto);
};

// The EFD ICMS/IPI file (SPED Fiscal) of a company for a period. Every line
// is built in memory in file order, with counters per record type and per
// block; two placeholder lines ("_TRANSP_", "_0990_") are filled once the
// carriers of block C and the size of block 0 are known. The file is written
// once at the end, in Windows-1252 with CR LF, under a temporary name that is
// renamed over the destination, so a generation that stops leaves no file.
// Each record is written in the fields of the period's layout
// (TSpedFiscalLeiaute). The ICMS assessment (E100 to E116) comes from the
// assessment file of an outside fiscal system, whose E100 must match the
// period; without one it is computed from the file's own analytic records.
class TSpedFiscalHandle final {
public:
    TSpedFiscalHandle();
    ~TSpedFiscalHandle();
    TSpedFiscalHandle(const TSpedFiscalHandle&) = delete;
    TSpedFiscalHandle& operator=(const TSpedFiscalHandle&) = delete;

    // One statement's rows, with its columns by name (upper case).
    struct TTabela {
        QHash<QString, int> Colunas;
        QVector<QVector<QVariant>> Linhas;
        int Coluna(const char* nome) const;
    };

    // Told of every statement the generation reads (for measurements).
    std::function<void(const TSqlComando&)> AoConsultar;

    static const QString MarcadorTransportadoras;
    static const QString Marcador0990;

    // The entry of the wizard. Answers whether a file was written; `resultado` gets the text the screen shows.
    // A period before 2014, one not begun yet, or one of a year whose layout
    // is unknown is refused before anything is read; a different E100 in the
    // assessment file stops the generation with EKxAbort after its message.
    bool GerarArquivo(const TSpedFiscalParametros& parametros, QString& resultado);

    // "0" for a value whose digits are all zero; any other value unchanged.
    static QString ValorOuZero(const QString& valor);
    static QString Escolhe(bool condicao, const QString& seVerdadeiro, const QString& seFalso);
    // The ICMS assessment of a period from its analytic records: the debits of
    // exits and the credits of entries (by the CFOP of each line), the credit
    // brought from the period before, the balance due and the credit carried,
    // as E110's fields 02 to 15.
    struct TApuracaoIcms {
        TKxDecimal Debitos, Creditos, SaldoCredorAnterior, SaldoApurado, Recolher, SaldoCredor;
    };
    static TApuracaoIcms ApuracaoIcms(const QStringList& linhas, const TKxDecimal& saldoCredorAnterior = TKxDecimal());
    // The credit to carry (E110 field 14, VL_SLD_CREDOR_TRANSPORTAR) of the
    // file's lines; none when they hold no E110.
    static std::optional<TKxDecimal> SaldoCredorTransportar(const QStringList& linhas);
    // The due date of the ICMS of a period (E116's DT_VCTO): the state's day
    // of the month after the period's end, the month's last day when the
    // month is shorter or the state keeps no day.
    static QDate VencimentoIcms(const QDate& dataFinal, int diaDoEstado);
    // The layout version of a period by the year of its start; empty when none.
    static QString CodigoVersao(const QDate& dataInicial);
    // The last day of the month one (first delivery) or two months before the end.
    static QDate DataInventarioDe(const QDate& dataFinal, bool primeiraEntrega);
    // A line copied from the assessment file: each number whose decimals are
    // all zero loses them (10,00 gives 10); other fields stay as they are.
    static QString NormalizaLinhaCopiada(const QString& linha);
    // Number formats of the file (decimal comma, no grouping).
    static QString Curto(const TKxDecimal& valor);
    static QString Fixo(const TKxDecimal& valor, int decimais);
    static QString Arred2(const TKxDecimal& valor);
    // A fiscal printer's tax code of an item ("FF", "II", "NN", "T18,00",
    // "01T1800"...) as ICMS situation, CFOP and rate text; empty when no rule
    // fits. A code holding a digit is a taxed rate: "000" and "5102".
    static QString CstPorSituacao(const QString& situacao);
    static QString CfopPorSituacao(const QString& situacao);
    static QString AliquotaPorSituacao(const QString& situacao);

    const QStringList& Linhas() const { return m_linhas; }
    int Contador(const QString& registro) const { return m_contadores.value(registro); }
    QDate DataInventario() const { return m_dataInventario; }

private:
    // A note of the notes statement (its row) and what the file makes of it.
    struct TNota {
        int Linha = 0;
        int Pk = 0;
        bool Saida = false;
        int Status = 0;
        int EmissaoPropria = 0;
        QString Modelo;
        QString Situacao;
        QString IndEmitente;
        bool Listada = false;
    };

    // Builds every block and writes the file.
    void ProcessaBlocos();
    TTabela Le(const TSqlComando& comando) const;
    void Adiciona(const QString& registro, const QStringList& campos);
    void AdicionaLinha(const QString& linha);

    void CarregaArquivoFiscal();
    void GeraRegistro0000();
    void GeraRegistro0005();
    void GeraRegistro0015();
    void GeraRegistro0100();
    void ColetaDadosBloco0();
    void GeraRegistro0150();
    QString LinhaParticipante(const TTabela& t, int r, const QString& codPais) const;
    void GeraRegistro0175(const QString& participante);
    void GeraRegistro0190();
    void GeraRegistro0200();
    void GeraLinha0200(const TTabela& t, int r);
    void GeraRegistro0220();
    void GeraRegistro0400();
    void GeraRegistro0450();
    void GeraRegistro0460();
    void GeraRegistro0990();
    void GeraRegistroC001();
    void GeraRegistroC100(const TNota& nota);
    void GeraRegistroC110(const TNota& nota);
    void GeraRegistroC120(const TNota& nota);
    void GeraRegistroC130(const TNota& nota);
    void GeraRegistroC140(const TNota& nota);
    void GeraRegistroC160(const TNota& nota);
    void GeraRegistroC170(const TNota& nota);
    void GeraRegistroC172(const TNota& nota);
    void GeraRegistroC177(const TNota& nota);
    void GeraRegistroC178(const TNota& nota);
    void GeraRegistroC190(const TNota& nota, bool complementar);
    void GeraRegistroC195(const TNota& nota);
    void GeraRegistroC300(const TNota& nota);
    void GeraRegistroC320(const TNota& nota);
    void GeraRegistroC321(const TNota& nota);
    void GeraRegistroC350(const TNota& nota);
    void GeraRegistroC370(const TNota& nota);
    void GeraBlocoC400();
    void GeraRegistroC400();
    void GeraRegistroC405(int ecf);
    void GeraRegistroC410(int ecf, const QDate& dia);
    void GeraRegistroC420(int ecf, const QDate& dia);
    void GeraRegistroC460(int ecf, const QDate& dia);
    void GeraRegistroC470(int venda);
    void GeraRegistroC490(int ecf, const QDate& dia);
    void GeraRegistro0190ECF();
    void GeraRegistro0200ECF();
    bool PerfilConsumidor(const TNota& nota, const char* perfil) const;
    void GeraRegistroC990();
    void GeraBlocoB();
    void GeraBlocoD();
    void GeraBlocoE();
    void GeraApuracaoIcms();
    void GeraRegistroE500();
    void GeraRegistroE510();
    void GeraRegistroE520();
    void GeraBlocoG();
    void CalculaInventario();
    void GeraBlocoH();
    void GeraBlocosK1();
    void GeraBloco9();
    void Grava();
    // Keeps the credit the written file carries out of its period and writes
    // the file, in one transaction: either both stand or neither.
    void GravaComSaldo();

    // The notes of the period that the file lists, and their derived state.
    void ClassificaNotas();
    QVariant V(const TNota& nota, const char* coluna) const;
    QString SituacaoNota(const TNota& nota) const;
    bool EscreveItens(const TNota& nota) const;
    const TTabela& Itens(int pedidoNota);
    const TTabela& Mensagens(int pedidoNota, const QString& registro);

    TSpedFiscalParametros m_p;
    int m_ano = 0;
    // Records whose fields changed between the layouts, with their count in
    // the period's layout (REG included).
    QHash<QString, int> m_camposPeriodo;
    QStringList m_linhas;
    QStringList m_linhasTransportadoras;
    QStringList m_copiaC;
    QStringList m_copiaE;
    QStringList m_copiaG;
    bool m_arquivoFiscalCarregado = false;
    QHash<QString, int> m_contadores;
    QHash<QChar, int> m_totalBloco;

    TTabela m_empresa;
    TTabela m_notas;
    TTabela m_fretes;
    QVector<TNota> m_listaNotas;
    QHash<int, TTabela> m_itens;
    QHash<QString, TTabela> m_mensagens;
    QHash<int, bool> m_cfopExcluido;
    struct TInutilizacao {
        QString Serie;
        qint64 Inicio = 0;
        qint64 Fim = 0;
    };
    QVector<TInutilizacao> m_inutilizacoes;

    QStringList m_participantes;
    QSet<QString> m_setParticipantes;
    QSet<QString> m_partDescritos;
    QStringList m_produtos;
    QSet<QString> m_setProdutos;
    QSet<QString> m_prodDescritos;
    QStringList m_unidades;
    QSet<QString> m_setUnidades;
    QStringList m_naturezas;
    QSet<QString> m_unidDescritas;
    // The period-wide consumer-note records go once per file.
    bool m_feitoC300 = false;
    bool m_feitoC320 = false;
    bool m_feitoC321 = false;
    bool m_feitoC350 = false;
    bool m_feitoC370 = false;
    QSet<QString> m_setNaturezas;

    QDate m_dataInventario;
    struct TItemInventario {
        QString Produto, Unidade, Participante;
        TKxDecimal Quantidade, Unitario;
        int Posse = 0;
    };
    QVector<TItemInventario> m_inventario;
    bool m_estoquePositivo = false;
    TKxDecimal m_ipiDebitos;
    TKxDecimal m_ipiCreditos;
};
