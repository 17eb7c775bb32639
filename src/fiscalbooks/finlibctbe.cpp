#include "finlibctbe.h"

#include "grequation.h"
#include "grmetadata.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxformattext.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxtextutils.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>


namespace finlibctbe {

TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tipo == ftCurrency ? 4 : tamanho;
    return d;
}

const char* const kMoedasTrabalho[] = {
    "Nominal", "Liquido", "Desconto", "Abatimento", "Outras_Deducoes", "Juros", "Multa", "Outros_Acrescimos",
};

QVector<TKxFieldDef> CamposTrabalho()
{
    QVector<TKxFieldDef> c = {Def("PK", ftInteger), Def("Orig", ftInteger), Def("SupAgrupador", ftInteger),
                              Def("SubAgrupador", ftInteger), Def("TipoOrig", ftString, 1), Def("Aprop", ftInteger),
                              Def("CC", ftInteger), Def("CCCodigo", ftString, 15), Def("TipoDoc", ftInteger),
                              Def("TipoDocBaixa", ftInteger), Def("OperFisica", ftString, 30),
                              Def("GrupoProd", ftInteger), Def("Docto", ftString, 30), Def("DoctoBaixa", ftString, 30)};
    c[0].Required = true;
    for (int i = 0; i < 5; ++i)
        c << Def(kMoedasTrabalho[i], ftCurrency);
    c << Def("DescricaoDeduc", ftString, 50);
    for (int i = 5; i < 8; ++i)
        c << Def(kMoedasTrabalho[i], ftCurrency);
    c << Def("DescricaoAcres", ftString, 50) << Def("CliFor", ftInteger) << Def("GrupoProduto", ftString, 60)
      << Def("NomeCliFor", ftString, 50) << Def("Historico", ftString, 50) << Def("Data", ftDate)
      << Def("ContaCorrente", ftInteger) << Def("ValorEstoque", ftCurrency) << Def("ValorCtaCorrente", ftCurrency)
      << Def("ValorCtaCorrenteDeb", ftCurrency) << Def("ValorCtaCorrenteCred", ftCurrency)
      << Def("CodBanco", ftString, 4) << Def("Perda", ftCurrency) << Def("LiquidoBaixa", ftCurrency)
      << Def("Transferencia", ftCurrency) << Def("Adiantamento", ftCurrency) << Def("Apropriacao", ftString, 60)
      << Def("CodApropriacao", ftString, 15) << Def("CCusto", ftString, 60) << Def("CodCCusto", ftString, 60)
      << Def("PK_Bancos", ftInteger) << Def("BancoNomeReduzido", ftString, 15)
      << Def("BancoNomeCompleto", ftString, 50) << Def("Observacao", ftString, 50) << Def("Setor", ftString, 15)
      << Def("RateioSCI", ftString, 5000) << Def("TipoMovto", ftString, 2) << Def("ImpostosRetidos", ftCurrency);
    for (const char* n : {"ValorIt_Bruto", "ValorIt_Desconto", "ValorIt_Frete", "ValorIt_Seguro",
                          "ValorIt_OutrasDespesas", "ValorIt_IPI", "ValorIt_ST", "ValorIt_ICMS", "ValorIt_ICMSDeson",
                          "ValorIt_DIF", "ValorIt_FCP", "ValorIt_II", "ValorIt_DespAduan", "ValorIt_Siscomex",
                          "ValorIt_PIS", "ValorIt_Cofins", "ValorIt_CSLL", "ValorIt_IR", "ValorIt_ISS",
                          "ValorIt_INSS"})
        c << Def(n, ftCurrency);
    return c;
}

QVector<TKxFieldDef> CamposLancamento()
{
    return {Def("CODIGO", ftInteger),        Def("TIPO", ftString, 1),
            Def("DOCTO", ftString, 15),      Def("DOCTOBAIXA", ftString, 15),
            Def("MULTIPLO", ftInteger),      Def("DATA", ftDate),
            Def("HISTORICO", ftString, 200), Def("CONTA", ftString, 30),
            Def("IGNORARVALORZERO", ftString, 1), Def("VLRCREDITO", ftCurrency),
            Def("VLRDEBITO", ftCurrency),    Def("VALOR", ftCurrency),
            Def("TOTALIZADOR", ftBoolean),   Def("APROPRIACAO", ftString, 60),
            Def("CodApropriacao", ftString, 15), Def("CCusto", ftString, 60),
            Def("CodCCusto", ftString, 60),  Def("PK_Bancos", ftInteger),
            Def("BancoNomeReduzido", ftString, 15), Def("BancoNomeCompleto", ftString, 50),
            Def("ContaCorrente", ftString, 50), Def("ERRO_REG", ftString, 200),
            Def("ALERTA", ftString, 200),    Def("Setor", ftString, 15),
            Def("RateioSCI", ftString, 5000), Def("TipoMovto", ftString, 2),
            Def("ImpostosRetidos", ftCurrency)};
}

// Text cut to the field's size.
void PoeTexto(TKxDataSet* ds, const char* campo, const QString& valor)
{
    TKxField* f = ds->FieldByName(QString::fromLatin1(campo));
    f->SetValue(f->Size() > 0 ? valor.left(f->Size()) : valor);
}

void PoeValor(TKxDataSet* ds, const char* campo, const QVariant& valor)
{
    ds->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

void PoeMoeda(TKxDataSet* ds, const char* campo, const TKxDecimal& valor)
{
    ds->FieldByName(QString::fromLatin1(campo))->SetAsBCD(valor.Rescaled(4));
}

QString Texto(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

int Inteiro(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

TKxDecimal Moeda(TKxDataSet* ds, const char* campo)
{
    TKxField* f = ds->FindField(QString::fromLatin1(campo));
    if (!f || f->IsNull())
        return TKxDecimal(0, 4);
    return f->AsBCD();
}

TKxDecimal Parte(const TKxDecimal& fator, const TKxDecimal& valor)
{
    return (fator * valor).Rescaled(4);
}

QString Dez(int n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

QString MascaraPonto(const TKxDecimal& v)
{
    return RoundDecimals(v, 2).Rescaled(2).ToString();
}

// "General" number text: decimal comma and no needless zeros.
QString NumeroGeral(const TKxDecimal& v)
{
    QString s = v.ToString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

TKxConnection* Conexao()
{
    return GetDefaultConnection();
}

}  // namespace finlibctbe


// Configuration rows of one mesh data set by (key, document type or group).
struct TProcLibCtbe::TMalha {
    TKxDataSet* ds = nullptr;
    QHash<QString, QVector<int>> linhas;
    QVector<QVector<QVariant>> valores;
    QStringList colunas;

    static QString Chave(const QString& a, const QVariant& b)
    {
        return a + QLatin1Char('|') + (b.isNull() ? QStringLiteral("-") : QString::number(b.toInt()));
    }
    void Monta(const char* colunaChave, const char* colunaTipo)
    {
        linhas.clear();
        valores.clear();
        indices.clear();
        colunas = ds->FieldNames();
        for (QString& c : colunas)
            c = c.toUpper();
        const int ic = colunas.indexOf(QString::fromLatin1(colunaChave).toUpper());
        const int it = colunas.indexOf(QString::fromLatin1(colunaTipo).toUpper());
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QVector<QVariant> v;
            for (int i = 0; i < colunas.size(); ++i)
                v << ds->Fields(i)->Value();
            const QVariant tipo = v.at(it);
            linhas[Chave(v.at(ic).toString().trimmed(), tipo.isNull() || tipo.toInt() == 0 ? QVariant() : tipo)]
                << valores.size();
            valores << v;
        }
    }
    QVector<int> Faixa(const QString& chave, const QVariant& tipo) const { return linhas.value(Chave(chave, tipo)); }
    // Columns asked for by name on every entry: each name is looked up once.
    mutable QHash<const char*, int> indices;
    QVariant Valor(int linha, const char* coluna) const
    {
        auto it = indices.constFind(coluna);
        if (it == indices.constEnd())
            it = indices.insert(coluna, int(colunas.indexOf(QString::fromLatin1(coluna).toUpper())));
        const int i = *it;
        return i < 0 ? QVariant() : valores.at(linha).at(i);
    }
    QString Texto(int linha, const char* coluna) const
    {
        const QVariant v = Valor(linha, coluna);
        return v.isNull() ? QString() : v.toString();
    }
};

TProcLibCtbe::TProcLibCtbe() : m_params(std::make_unique<TProcLibCtbeParams>()) {}

TProcLibCtbe::~TProcLibCtbe()
{
    if (m_dataSets[8])
        m_dataSets[8]->AfterScroll = nullptr;
}

TKxDataSet* TProcLibCtbe::DataSet(int index) const
{
    using namespace finlibctbe;
    if (index < 0 || index > 9)
        throw EKxError(QStringLiteral("Índice de conjunto de dados inválido: %1").arg(index));
    return m_dataSets[index].get();
}

void TProcLibCtbe::Etapa(quint8 etapa)
{
    using namespace finlibctbe;
    if (OnEtapa)
        OnEtapa(etapa);
}

void TProcLibCtbe::Passo()
{
    using namespace finlibctbe;
    ++m_passos;
    if (OnProgresso)
        OnProgresso(m_passos, m_totalPassos);
}

QString TProcLibCtbe::Valor1(const QString& sql, const QVariantMap& params)
{
    using namespace finlibctbe;
    const auto linhas = kxsql::Select(Conexao(), sql, params);
    if (linhas.isEmpty() || linhas.first().isEmpty() || linhas.first().first().isNull())
        return QString();
    return linhas.first().first().toString();
}

namespace finlibctbe {

const char* kSqlMalhaAprop =
    "SELECT a.fk_apropfinan, a.fk_apropfinandefault, c.tipolancamento, c.fk_origemconta, f.formula, "
    "c.contacontabilfixa, c.historico, a.fk_tipodoc, c.gerarrateioCC, c.ignorarvalorzero "
    "FROM finmalhaaprop a INNER JOIN finmalhaconfigaprop c ON (a.pk_malhaaprop = c.fk_malhaaprop) "
    "INNER JOIN finmalhaformulavalor f on (f.pk_malhaformulavalor = c.fk_formulavalor) "
    "LEFT JOIN fintipodoc TD ON (TD.PK_TIPODOC = a.fk_tipodoc) "
    "WHERE a.fk_malhacontabil = :MALHA AND c.provisao = :PROVISAO AND c.ativo = '1' "
    "ORDER BY a.fk_apropfinan, c.pk_malhaconfigaprop";

const char* kSqlMalhaFiscal =
    "SELECT a.fk_OperFisica, c.tipolancamento, c.fk_origemconta, f.formula, c.contacontabilfixa, c.historico, "
    "a.fk_GrupoProd FROM finmalhaopefisica a "
    "INNER JOIN finmalhaconfigopefisica c ON (a.pk_malhaOpeFisica = c.fk_malhaOpeFisica) "
    "INNER JOIN finmalhaformulavalor f ON (f.pk_malhaformulavalor = c.fk_formulavalor) "
    "LEFT JOIN fatgrupoprod g ON (g.pk_grupoprod = a.fk_grupoprod) "
    "WHERE a.fk_malhacontabil = :MALHA AND c.ativo = '1' ORDER BY a.fk_OperFisica, c.pk_malhaconfigopefisica";

QString SqlPagar(bool baixa, bool referencia, bool adiantamentos)
{
    const QString cliFor = referencia ? QStringLiteral("CAST(cf.referencia AS INTEGER)") : QStringLiteral("cp.fk_clifor");
    const QString comuns = QStringLiteral(
        "cp.pk_cpag AS PK, cp.numdocto AS NUMDOCTO, %1 AS FK_CLIFOR, cp.fk_clifor AS CHAVECLIFOR, "
        "cf.nome AS NOMECLIFOR, cp.descricao AS HISTORICO, cp.valorparcela AS NOMINAL, "
        "ra.fk_apropfinan AS FK_APROPFINAN, ra.fk_centrocusto AS FK_CENTROCUSTO, cc.codigo AS CCCODIGO, "
        "cp.fk_tipodoc AS FK_TIPODOC, ra.valorrateio AS VALORRATEIO, fa.descricao AS APROPRIACAO, "
        "fa.apelido AS CODAPROPRIACAO, fa.pk_apropfinan, cc.descricao AS CCUSTO, cc.codcentrocustopai AS SETOR, "
        "(SELECT SUM(i.valor) FROM fincpagimposto i WHERE i.fk_cpag = cp.pk_cpag) AS IMPOSTOSRETIDOS, "
        "ra.pk_cpagaproprateio AS PK_RATEIO ")
                               .arg(cliFor);
    if (baixa)
        return QStringLiteral("SELECT ") + comuns +
               QStringLiteral(
                   ", bx.numdoctopag AS DOCTOBAIXA, bx.valordoctopag AS LIQUIDO, bx.valorabatimento AS ABATIMENTO, "
                   "bx.valordesconto AS DESCONTO, bx.valoroutrasdeduc AS OUTRAS_DEDUCOES, "
                   "bx.descricaodeduc AS DESCRICAODEDUC, bx.valorjurospag AS JUROS, bx.valormultapag AS MULTA, "
                   "bx.valoroutrosacres AS OUTROS_ACRESCIMOS, bx.descricaoacres AS DESCRICAOACRES, "
                   "bx.valoradiantamento AS ADIANTAMENTO, bx.fk_contacorrente AS CONTACORRENTE, "
                   "bx.dtpagamento AS DATA, bx.pk_cpagdocbaixa AS PK_CPAGDOCBAIXA, cl.fk_cpagcheque AS IDLOTEBAIXA, "
                   "cq.numcheque AS DOCTOLOTEBAIXA, cq.fk_contacorrente AS ID_CTACORLOTE, "
                   "mcc.fk_contacorrente AS ID_CTACORRENTE, bx.fk_tipodoc AS TIPODOCBAIXA, "
                   "b.pk_bancos AS PK_BANCOS, b.nomereduzido AS NOMEREDUZIDO, b.nomecompleto AS BANCONOMECOMPLETO, "
                   "bx.observacao AS OBSERVACAO "
                   "FROM fincpag cp "
                   "INNER JOIN fincpagdocbaixalink bxl ON bxl.fk_cpag = cp.pk_cpag "
                   "INNER JOIN fincpagdocbaixa bx ON bx.pk_cpagdocbaixa = bxl.fk_cpagdocbaixa AND bx.fk_tipodoc <> 160 "
                   "INNER JOIN fincpagaproprateio ra ON ra.fk_cpag = cp.pk_cpag "
                   "INNER JOIN allclifor cf ON cf.pk_clifor = cp.fk_clifor "
                   "INNER JOIN finapropfinan fa ON fa.pk_apropfinan = ra.fk_apropfinan "
                   "LEFT JOIN fincpagchequelink cl ON cl.fk_cpagdocbaixa = bx.pk_cpagdocbaixa "
                   "LEFT JOIN fincheque cq ON cq.pk_cheque = cl.fk_cpagcheque "
                   "LEFT JOIN finmovctacorr mcc ON mcc.fk_origemdocid = bx.pk_cpagdocbaixa AND mcc.fk_origemdoc = 60 "
                   "LEFT JOIN allcontacorrente ct ON ct.pk_contacorrente = mcc.fk_contacorrente "
                   "LEFT JOIN allagenciabancaria ag ON ag.pk_agenciabancaria = ct.fk_agenciabancaria "
                   "LEFT JOIN allbancos b ON b.pk_bancos = ag.fk_banco "
                   "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
                   "WHERE bx.fk_situacao <> 3 AND bx.dtpagamento BETWEEN :DATAINICIAL AND :DATAFINAL "
                   "AND cp.fk_empresas = :EMPRESA") +
               (adiantamentos ? QString() : QStringLiteral("   AND BX.valordoctopag > bx.valoradiantamento "));
    return QStringLiteral("SELECT ") + comuns +
           QStringLiteral(
               ", CAST(NULL AS VARCHAR(30)) AS DOCTOBAIXA, cp.dtentrada AS DATA, "
               "cp.valorparcela - COALESCE(cp.valordesconto, 0) - COALESCE(cp.valorabatimento, 0) - "
               "COALESCE(cp.valoroutrasdeduc, 0) + COALESCE(cp.valoroutrosacres, 0) + COALESCE(cp.valorjuros, 0) + "
               "COALESCE(cp.valormulta, 0) AS LIQUIDO, "
               "CASE WHEN cp.dtdescantecipate IS NULL THEN cp.valordesconto ELSE 0 END AS DESCONTO, "
               "cp.valorabatimento AS ABATIMENTO, cp.valoroutrasdeduc AS OUTRAS_DEDUCOES, "
               "cp.descricaodeduc AS DESCRICAODEDUC, cp.valorjuros AS JUROS, cp.valormulta AS MULTA, "
               "cp.valoroutrosacres AS OUTROS_ACRESCIMOS, cp.descricaoacres AS DESCRICAOACRES, "
               "cp.fk_contacorrente AS CONTACORRENTE "
               "FROM fincpag cp "
               "INNER JOIN fincpagaproprateio ra ON ra.fk_cpag = cp.pk_cpag "
               "INNER JOIN allclifor cf ON cf.pk_clifor = cp.fk_clifor "
               "INNER JOIN finapropfinan fa ON fa.pk_apropfinan = ra.fk_apropfinan "
               "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
               "WHERE cp.fk_situacao <> 3 AND cp.dtentrada BETWEEN :DATAINICIAL AND :DATAFINAL "
               "AND cp.fk_empresas = :EMPRESA");
}

QString SqlReceber(bool baixa, bool referencia, bool adiantamentos)
{
    const QString cliFor = referencia ? QStringLiteral("CAST(cf.referencia AS INTEGER)") : QStringLiteral("cr.fk_clifor");
    const QString comuns = QStringLiteral(
        "cr.pk_crec AS PK, COALESCE(ne.numeronfe, cr.numdocto) AS NUMDOCTO, %1 AS FK_CLIFOR, "
        "cr.fk_clifor AS CHAVECLIFOR, cf.nome AS NOMECLIFOR, cr.descricao AS HISTORICO, "
        "cr.valorparcela AS NOMINAL, ra.fk_apropfinan AS FK_APROPFINAN, ra.fk_centrocusto AS FK_CENTROCUSTO, "
        "cc.codigo AS CCCODIGO, cr.fk_tipodoc AS FK_TIPODOC, ra.valorrateio AS VALORRATEIO, "
        "fa.descricao AS APROPRIACAO, fa.apelido AS CODAPROPRIACAO, fa.pk_apropfinan, cc.descricao AS CCUSTO, "
        "cc.codcentrocustopai AS SETOR, "
        "(SELECT SUM(i.valor) FROM fincrecimposto i WHERE i.fk_crec = cr.pk_crec) AS IMPOSTOSRETIDOS, "
        "ra.pk_crecaproprateio AS PK_RATEIO ")
                               .arg(cliFor);
    const QString juncoes = QStringLiteral(
        "INNER JOIN fincrecaproprateio ra ON ra.fk_crec = cr.pk_crec "
        "INNER JOIN allclifor cf ON cf.pk_clifor = cr.fk_clifor "
        "INNER JOIN finapropfinan fa ON fa.pk_apropfinan = ra.fk_apropfinan "
        "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
        "LEFT JOIN notaeletronica ne ON ne.fk_pedidonota = cr.fk_origemdocid ");
    if (baixa)
        return QStringLiteral("SELECT ") + comuns +
               QStringLiteral(
                   ", bx.numdoctorec AS DOCTOBAIXA, bx.valordoctorec AS LIQUIDO, bx.valorabatimento AS ABATIMENTO, "
                   "bx.valordesconto AS DESCONTO, bx.valoroutrasdeduc AS OUTRAS_DEDUCOES, "
                   "bx.descricaodeduc AS DESCRICAODEDUC, bx.valorjurosrec AS JUROS, bx.valormultarec AS MULTA, "
                   "bx.valoroutrosacres AS OUTROS_ACRESCIMOS, bx.descricaoacres AS DESCRICAOACRES, "
                   "bx.valoradiantamento AS ADIANTAMENTO, bx.fk_contacorrente AS CONTACORRENTE, "
                   "bx.dtrecebimento AS DATA, bx.fk_tipodoc AS TIPODOCBAIXA, 0 AS IDLOTEBAIXA, "
                   "bx.pk_crecdocbaixa AS PK_CRECDOCBAIXA, "
                   "bx.observacao AS OBSERVACAO "
                   "FROM fincrec cr "
                   "INNER JOIN fincrecdocbaixalink bxl ON bxl.fk_crec = cr.pk_crec "
                   "INNER JOIN fincrecdocbaixa bx ON bx.pk_crecdocbaixa = bxl.fk_crecdocbaixa AND bx.fk_tipodoc <> 160 ") +
               juncoes +
               QStringLiteral("WHERE bx.fk_situacao <> 3 AND bx.dtrecebimento BETWEEN :DATAINICIAL AND :DATAFINAL "
                              "AND cr.fk_empresas = :EMPRESA") +
               (adiantamentos ? QString() : QStringLiteral("   AND BX.valordoctorec > bx.valoradiantamento "));
    return QStringLiteral("SELECT ") + comuns +
           QStringLiteral(
               ", CAST(NULL AS VARCHAR(30)) AS DOCTOBAIXA, cr.dtemissao AS DATA, "
               "cr.valorparcela - COALESCE(cr.valordesconto, 0) - COALESCE(cr.valoroutrasdeduc, 0) + "
               "COALESCE(cr.valorjuros, 0) + COALESCE(cr.valormulta, 0) + COALESCE(cr.valoroutrosacres, 0) AS LIQUIDO, "
               "CASE WHEN cr.dtdescantecipate IS NULL THEN cr.valordesconto ELSE 0 END AS DESCONTO, "
               "0 AS ABATIMENTO, cr.valoroutrasdeduc AS OUTRAS_DEDUCOES, cr.descricaodeduc AS DESCRICAODEDUC, "
               "cr.valorjuros AS JUROS, cr.valormulta AS MULTA, cr.valoroutrosacres AS OUTROS_ACRESCIMOS, "
               "cr.descricaoacres AS DESCRICAOACRES, cr.fk_contacorrente AS CONTACORRENTE "
               "FROM fincrec cr ") +
           juncoes +
           QStringLiteral("WHERE cr.fk_situacao <> 3 AND cr.dtemissao BETWEEN :DATAINICIAL AND :DATAFINAL "
                          "AND cr.fk_empresas = :EMPRESA");
}

const char* kSqlMovimentos =
    "SELECT mv.pk_movctacorr AS PK, mv.dtmovto AS DATA, mv.numdocto AS NUMDOCTO, "
    "mv.numdoctoorigem AS NUMDOCTOORIGEM, mv.fk_origemdocid AS FK_ORIGEMDOCID, mv.tipomovto AS TIPOMOVTO, "
    "mv.valormovto AS VALORMOVTO, mv.fk_contacorrente AS CONTACORRENTE, mv.descricao AS HISTORICO, "
    "mv.fk_clifor AS CLIFOR, ra.fk_apropfinan AS FK_APROPFINAN, ra.fk_centrocusto AS FK_CENTROCUSTO, "
    "cc.codigo AS CCCODIGO, ra.valorrateio AS VALORCTACORRENTE, "
    "CASE WHEN mv.tipomovto = 'D' THEN ra.valorrateio ELSE 0 END AS VALORCTACORRENTEDEB, "
    "CASE WHEN mv.tipomovto = 'C' THEN ra.valorrateio ELSE 0 END AS VALORCTACORRENTECRED, "
    "mv.fk_tipodoc AS FK_TIPODOC, fa.descricao AS APROPRIACAO, fa.apelido AS CODAPROPRIACAO, fa.pk_apropfinan, "
    "cc.descricao AS CCUSTO, cc.codcentrocustopai AS SETOR, b.pk_bancos AS PK_BANCOS, "
    "b.nomereduzido AS NOMEREDUZIDO, b.nomecompleto AS BANCONOMECOMPLETO, 0 AS IMPOSTOSRETIDOS, "
    "ra.pk_movctacorraproprateio AS PK_RATEIO "
    "FROM finmovctacorr mv "
    "INNER JOIN finmovctacorraproprateio ra ON ra.fk_movctacorr = mv.pk_movctacorr "
    "INNER JOIN finapropfinan fa ON fa.pk_apropfinan = ra.fk_apropfinan "
    "LEFT JOIN allcontacorrente ct ON ct.pk_contacorrente = mv.fk_contacorrente "
    "LEFT JOIN allagenciabancaria ag ON ag.pk_agenciabancaria = ct.fk_agenciabancaria "
    "LEFT JOIN allbancos b ON b.pk_bancos = ag.fk_banco "
    "LEFT JOIN concentrocusto cc ON cc.pk_centrocusto = ra.fk_centrocusto "
    "WHERE mv.fk_origemdoc IN (1000, 85) AND mv.fk_situacao NOT IN (3, 4) "
    "AND mv.dtmovto BETWEEN :DATAINICIAL AND :DATAFINAL AND mv.fk_empresas = :EMPRESA";

QString SqlNotasParte(bool saida)
{
    const QString valores = QStringLiteral(
        "SUM(COALESCE(i.totalbruto, 0)) AS VALORIT_BRUTO, "
        "SUM(COALESCE(i.totalbruto * i.percdesconto, 0)) AS VALORIT_DESCONTO, "
        "SUM(COALESCE(i.vlrfrete, 0)) AS VALORIT_FRETE, SUM(COALESCE(i.vlrseguro, 0)) AS VALORIT_SEGURO, "
        "SUM(COALESCE(i.vlroutrasdesp, 0)) AS VALORIT_OUTRASDESPESAS, SUM(COALESCE(ip.vlripi, 0)) AS VALORIT_IPI, "
        "SUM(COALESCE(ip.vlrsubst, 0)) AS VALORIT_ST, SUM(COALESCE(ip.vlricms, 0)) AS VALORIT_ICMS, "
        "SUM(COALESCE(ip.vlricmsdeson, 0)) AS VALORIT_ICMSDESON, SUM(COALESCE(ip.vlrdif, 0)) AS VALORIT_DIF, "
        "SUM(COALESCE(ip.vlrfundopobreza, 0)) AS VALORIT_FCP, SUM(COALESCE(ip.vlrii, 0)) AS VALORIT_II, "
        "SUM(COALESCE(ip.vlrdespadu, 0)) AS VALORIT_DESPADUAN, SUM(COALESCE(i.txsiscomex, 0)) AS VALORIT_SISCOMEX, "
        "SUM(COALESCE(ip.vlrpis, 0)) AS VALORIT_PIS, SUM(COALESCE(ip.vlrcofins, 0)) AS VALORIT_COFINS, "
        "SUM(COALESCE(ip.vlrcsll, 0)) AS VALORIT_CSLL, SUM(COALESCE(ip.vlrir, 0)) AS VALORIT_IR, "
        "SUM(COALESCE(ip.vlriss, 0)) AS VALORIT_ISS, SUM(COALESCE(ip.vlrinss, 0)) AS VALORIT_INSS ");
    const QString juncoes = QStringLiteral(
        "FROM itempedidonota i INNER JOIN pedidonota p ON p.pk_pedidonota = i.fk_pedidonota "
        "INNER JOIN fatproduto pr ON pr.pk_produto = i.fk_produto "
        "INNER JOIN fatgrupoprod g ON g.pk_grupoprod = pr.fk_grupoprod "
        "INNER JOIN fatmacro m ON m.pk_macro = i.fk_macro "
        "INNER JOIN pedidonotaimposto ip ON ip.pk_pedidonotaimposto = i.fk_pedidonotaimposto ");
    if (saida)
        return QStringLiteral("SELECT 'NS' AS TIPODOC, i.fk_macro AS FK_OPERFISICA, m.descricao AS HISTORICO, "
                              "pr.fk_grupoprod AS FK_GRUPOPROD, g.descricao AS GRUPOPRODUTO, "
                              "CAST(COALESCE(ne.numeronfe, p.numero) AS VARCHAR(30)) AS DOCTO, "
                              "p.pk_pedidonota AS PK, ns.datasaida AS DATA, ") +
               valores + juncoes +
               QStringLiteral("INNER JOIN notasaida ns ON ns.pk_pedidonota = p.pk_pedidonota "
                              "LEFT JOIN notaeletronica ne ON ne.fk_pedidonota = p.pk_pedidonota "
                              "WHERE ns.fk_notasaidastatus = 2 AND ns.datasaida BETWEEN :DATAINICIAL AND :DATAFINAL "
                              "AND p.fk_empresa = :EMPRESA "
                              "GROUP BY i.fk_macro, ne.numeronfe, p.numero, p.pk_pedidonota, ns.datasaida, "
                              "m.descricao, pr.fk_grupoprod, g.descricao");
    return QStringLiteral("SELECT 'NE' AS TIPODOC, i.fk_macro AS FK_OPERFISICA, m.descricao AS HISTORICO, "
                          "pr.fk_grupoprod AS FK_GRUPOPROD, g.descricao AS GRUPOPRODUTO, "
                          "CAST(p.numero AS VARCHAR(30)) AS DOCTO, p.pk_pedidonota AS PK, "
                          "ne_.dataentrada AS DATA, ") +
           valores + juncoes +
           QStringLiteral("INNER JOIN notaentrada ne_ ON ne_.pk_pedidonota = p.pk_pedidonota "
                          "WHERE ne_.fk_notaentradastatus IN (3, 4) "
                          "AND ne_.dataentrada BETWEEN :DATAINICIAL AND :DATAFINAL AND p.fk_empresa = :EMPRESA "
                          "GROUP BY i.fk_macro, p.numero, p.pk_pedidonota, ne_.dataentrada, m.descricao, "
                          "pr.fk_grupoprod, g.descricao");
}

}  // namespace finlibctbe

void TProcLibCtbe::CriaDataSets()
{
    using namespace finlibctbe;
    if (m_dataSets[8])
        m_dataSets[8]->AfterScroll = nullptr;
    for (auto& ds : m_dataSets)
        ds.reset();
    for (auto& m : m_malhas)
        m.reset();
    m_formulas.clear();
    m_somaCentros.clear();
    m_chaveCliFor.clear();
    m_fontes[0].clear();
    m_fontes[1].clear();
    m_fontes[2].clear();
    m_cache.clear();
    m_linhasCache.clear();
    m_usarCCustoAprop = -1;

    const TProcLibCtbeParams& p = *m_params;
    const bool referencia = p.Registros & rlReferenciaCliFor;
    bool adiantamentos = false;
    if (p.Baixa) {
        const QString v = Valor1(QStringLiteral("SELECT LIBERARADTOCTBE FROM CONFIGGERAL"), {}).trimmed();
        adiantamentos = !v.isEmpty() && v != QLatin1String("0");
    }
    auto consulta = [](const QString& sql) { return std::unique_ptr<TKxDataSet>(TKxDataSet::CreateQuery(sql)); };
    m_dataSets[0] = consulta(QString::fromLatin1(kSqlMalhaAprop));
    m_dataSets[1] = consulta(QString::fromLatin1(kSqlMalhaAprop));
    m_dataSets[2] = consulta(SqlPagar(p.Baixa, referencia, adiantamentos));
    m_dataSets[3] = consulta(SqlReceber(p.Baixa, referencia, adiantamentos));
    m_dataSets[4] = consulta(QString::fromLatin1(kSqlMovimentos));
    m_dataSets[6] = consulta(QString::fromLatin1(kSqlMalhaFiscal));
    QStringList partes;
    if (p.Registros & rlNotasSaida)
        partes << SqlNotasParte(true);
    if (p.Registros & rlNotasEntrada)
        partes << SqlNotasParte(false);
    m_dataSets[7] = consulta(partes.isEmpty() ? QStringLiteral("SELECT 1 FROM RDB$DATABASE")
                                              : partes.join(QStringLiteral(" UNION ALL ")));
    m_dataSets[0]->SetParamByName(QStringLiteral("MALHA"), p.Malha);
    m_dataSets[0]->SetParamByName(QStringLiteral("PROVISAO"), QStringLiteral("1"));
    m_dataSets[1]->SetParamByName(QStringLiteral("MALHA"), p.Malha);
    m_dataSets[1]->SetParamByName(QStringLiteral("PROVISAO"), QStringLiteral("0"));
    m_dataSets[6]->SetParamByName(QStringLiteral("MALHA"), p.Malha);
    // The selections come unsorted: the server sorts every column of these
    // wide rows (and spills them to disk), where the data set sorts the keys.
    m_dataSets[2]->SetIndexFieldNames(p.Baixa ? QStringLiteral("PK;PK_CPAGDOCBAIXA;PK_RATEIO") : QStringLiteral("PK;PK_RATEIO"));
    m_dataSets[3]->SetIndexFieldNames(p.Baixa ? QStringLiteral("PK;PK_CRECDOCBAIXA;PK_RATEIO") : QStringLiteral("PK;PK_RATEIO"));
    m_dataSets[4]->SetIndexFieldNames(QStringLiteral("PK;PK_RATEIO"));
    for (int i : {2, 3, 4, 7}) {
        if (i == 7 && partes.isEmpty())
            continue;
        m_dataSets[i]->SetParamByName(QStringLiteral("DATAINICIAL"), p.DataInicial);
        m_dataSets[i]->SetParamByName(QStringLiteral("DATAFINAL"), p.DataFinal);
        m_dataSets[i]->SetParamByName(QStringLiteral("EMPRESA"), p.Empresa);
    }
    m_dataSets[5] = std::make_unique<TKxDataSet>();
    m_dataSets[5]->FieldDefs() = CamposTrabalho();
    m_dataSets[5]->CreateDataSet();
    m_dataSets[8] = std::make_unique<TKxDataSet>();
    m_dataSets[8]->FieldDefs() = CamposLancamento();
    m_dataSets[8]->CreateDataSet();
    m_dataSets[9] = std::make_unique<TKxDataSet>();
    m_dataSets[9]->FieldDefs() = {Def("LANCAMENTO", ftInteger), Def("CC", ftInteger), Def("Codigo", ftString, 15),
                                  Def("VALOR", ftCurrency), Def("Setor", ftString, 15)};
    m_dataSets[9]->CreateDataSet();
    m_dataSets[9]->SetIndexFieldNames(QStringLiteral("LANCAMENTO"));
}

void TProcLibCtbe::AbreFontes()
{
    using namespace finlibctbe;
    const TProcLibCtbeParams& p = *m_params;
    for (int i : {0, 1}) {
        m_dataSets[i]->Open();
        m_malhas[i] = std::make_unique<TMalha>();
        m_malhas[i]->ds = m_dataSets[i].get();
        m_malhas[i]->Monta("FK_APROPFINAN", "FK_TIPODOC");
    }
    if (p.Registros & rlContasPagar) {
        m_dataSets[2]->Open();
        if (!p.Baixa)
            LimpaTipo160(m_dataSets[2].get(), QStringLiteral("FINCPAGDOCBAIXALINK"), QStringLiteral("FINCPAGDOCBAIXA"),
                         QStringLiteral("FK_CPAG"), QStringLiteral("CPAGDOCBAIXA"));
    }
    if (p.Registros & rlContasReceber) {
        m_dataSets[3]->Open();
        if (!p.Baixa)
            LimpaTipo160(m_dataSets[3].get(), QStringLiteral("FINCRECDOCBAIXALINK"), QStringLiteral("FINCRECDOCBAIXA"),
                         QStringLiteral("FK_CREC"), QStringLiteral("CRECDOCBAIXA"));
    }
    if (p.Registros & rlMovimentosCC)
        m_dataSets[4]->Open();
    if ((p.Registros & rlNotas) && (p.Registros & (rlNotasSaida | rlNotasEntrada))) {
        m_dataSets[7]->Open();
        m_dataSets[6]->Open();
        m_malhas[2] = std::make_unique<TMalha>();
        m_malhas[2]->ds = m_dataSets[6].get();
        m_malhas[2]->Monta("FK_OPERFISICA", "FK_GRUPOPROD");
    }
}

// On provision basis a title settled by a document of type 160 is left out.
void TProcLibCtbe::LimpaTipo160(TKxDataSet* fonte, const QString& link, const QString& baixa, const QString& chave,
                                const QString& chaveBaixa)
{
    using namespace finlibctbe;
    if (fonte->IsEmpty())
        return;
    const auto linhas = kxsql::Select(
        Conexao(), QStringLiteral("SELECT DISTINCT l.%1 FROM %2 l INNER JOIN %3 b ON b.PK_%4 = l.FK_%4 "
                                  "WHERE b.FK_TIPODOC = 160")
                       .arg(chave, link, baixa, chaveBaixa));
    QSet<int> fora;
    for (const auto& l : linhas)
        fora.insert(l.value(0).toInt());
    if (fora.isEmpty())
        return;
    fonte->First();
    while (!fonte->Eof()) {
        if (fora.contains(Inteiro(fonte, "PK")))
            fonte->Delete();
        else
            fonte->Next();
    }
}

TKxField* TProcLibCtbe::Campo(TKxDataSet* ds, const char* nome)
{
    if (!m_executando)
        return ds->FindField(QString::fromLatin1(nome));
    const QPair<const TKxDataSet*, const char*> chave(ds, nome);
    auto it = m_campos.constFind(chave);
    if (it == m_campos.constEnd())
        it = m_campos.insert(chave, ds->FindField(QString::fromLatin1(nome)));
    return *it;
}

QString TProcLibCtbe::Texto(TKxDataSet* ds, const char* campo)
{
    TKxField* f = Campo(ds, campo);
    return f ? f->AsString() : QString();
}

int TProcLibCtbe::Inteiro(TKxDataSet* ds, const char* campo)
{
    TKxField* f = Campo(ds, campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

TKxDecimal TProcLibCtbe::Moeda(TKxDataSet* ds, const char* campo)
{
    TKxField* f = Campo(ds, campo);
    if (!f || f->IsNull())
        return TKxDecimal(0, 4);
    return f->AsBCD();
}

void TProcLibCtbe::PoeTexto(TKxDataSet* ds, const char* campo, const QString& valor)
{
    TKxField* f = Campo(ds, campo);
    if (!f)
        f = ds->FieldByName(QString::fromLatin1(campo));
    f->SetValue(f->Size() > 0 ? valor.left(f->Size()) : valor);
}

void TProcLibCtbe::PoeValor(TKxDataSet* ds, const char* campo, const QVariant& valor)
{
    TKxField* f = Campo(ds, campo);
    if (!f)
        f = ds->FieldByName(QString::fromLatin1(campo));
    f->SetValue(valor);
}

void TProcLibCtbe::PoeMoeda(TKxDataSet* ds, const char* campo, const TKxDecimal& valor)
{
    TKxField* f = Campo(ds, campo);
    if (!f)
        f = ds->FieldByName(QString::fromLatin1(campo));
    f->SetAsBCD(valor.Rescaled(4));
}

void TProcLibCtbe::Executar()
{
    using namespace finlibctbe;
    Etapa(0);
    CriaDataSets();
    m_campos.clear();
    m_executando = true;
    struct TFim {
        TProcLibCtbe* p;
        ~TFim()
        {
            p->m_executando = false;
            p->m_campos.clear();
        }
    } fim{this};
    Etapa(1);
    AbreFontes();
    const TProcLibCtbeParams& p = *m_params;
    int registros = 0;
    for (int i : {2, 3, 4, 7})
        if (m_dataSets[i]->Active())
            registros += m_dataSets[i]->RecordCount();
    m_totalPassos = 2 * registros;
    m_passos = 0;
    m_lote = 0;
    m_codigo = 0;
    if (m_dataSets[2]->Active())
        CarregaTitulos(m_dataSets[2].get(), QStringLiteral("PAG"));
    if (m_dataSets[3]->Active())
        CarregaTitulos(m_dataSets[3].get(), QStringLiteral("REC"));
    if (m_dataSets[4]->Active())
        CarregaMovimentos();
    if (m_dataSets[7]->Active())
        CarregaNotas();
    Etapa(2);
    GeraLancamentos();
    Etapa(3);
    m_totalPassos = 2 * m_lote;
    m_passos = -1;
    Passo();
    ConfereTotais();
    TKxDataSet* lancamentos = m_dataSets[8].get();
    lancamentos->AfterScroll = [this](TKxClientDataSet*) { DepoisDeRolar(); };
    lancamentos->First();
    DepoisDeRolar();
    Etapa(4);
    (void)p;
}

void TProcLibCtbe::DepoisDeRolar()
{
    using namespace finlibctbe;
    if (m_rolando)
        return;
    TKxDataSet* centros = m_dataSets[9].get();
    const int codigo = m_dataSets[8]->IsEmpty() ? -1 : Inteiro(m_dataSets[8].get(), "CODIGO");
    centros->SetFilter(QStringLiteral("LANCAMENTO = %1").arg(codigo));
    centros->SetFiltered(true);
    centros->First();
    if (OnLancamentoScroll)
        OnLancamentoScroll(m_dataSets[8].get());
}

void TProcLibCtbe::CarregaTitulos(TKxDataSet* fonte, const QString& tipo)
{
    using namespace finlibctbe;
    const TProcLibCtbeParams& p = *m_params;
    const bool pagar = tipo == QLatin1String("PAG");
    TKxDataSet* t = m_dataSets[5].get();
    QSet<int>& fontes = m_fontes[pagar ? 0 : 1];
    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        const TKxDecimal nominal = Moeda(fonte, "NOMINAL");
        const TKxDecimal rateio = RoundDecimals(Moeda(fonte, "VALORRATEIO"), 4);
        const TKxDecimal fator = nominal.IsZero() ? TKxDecimal(0, 4) : rateio / nominal;
        const int chave = Inteiro(fonte, "PK");
        fontes.insert(chave);
        t->Append();
        const int pk = ++m_codigo;
        PoeValor(t, "PK", pk);
        PoeValor(t, "Orig", chave);
        PoeValor(t, "SupAgrupador", 0);
        PoeValor(t, "SubAgrupador", Inteiro(fonte, "FK_CLIFOR"));
        m_chaveCliFor.insert(pk, Inteiro(fonte, "CHAVECLIFOR"));
        PoeTexto(t, "TipoOrig", pagar ? QStringLiteral("P") : QStringLiteral("R"));
        PoeTexto(t, "Docto", Texto(fonte, "NUMDOCTO"));
        PoeTexto(t, "DoctoBaixa", Texto(fonte, "DOCTOBAIXA"));
        PoeValor(t, "Aprop", Inteiro(fonte, "FK_APROPFINAN"));
        PoeValor(t, "CC", Inteiro(fonte, "FK_CENTROCUSTO"));
        PoeTexto(t, "CCCodigo", Texto(fonte, "CCCODIGO"));
        PoeValor(t, "TipoDoc", Inteiro(fonte, "FK_TIPODOC"));
        PoeTexto(t, "Apropriacao", Texto(fonte, "APROPRIACAO"));
        PoeTexto(t, "CodApropriacao", Texto(fonte, "CODAPROPRIACAO"));
        PoeTexto(t, "CCusto", Texto(fonte, "CCUSTO"));
        PoeTexto(t, "Setor", Texto(fonte, "SETOR"));
        PoeValor(t, "CliFor", Inteiro(fonte, "FK_CLIFOR"));
        PoeTexto(t, "NomeCliFor", Texto(fonte, "NOMECLIFOR"));
        PoeTexto(t, "Historico", Texto(fonte, "HISTORICO"));
        PoeValor(t, "Data", fonte->FieldByName(QStringLiteral("DATA"))->Value());
        PoeTexto(t, "DescricaoDeduc", Texto(fonte, "DESCRICAODEDUC"));
        PoeTexto(t, "DescricaoAcres", Texto(fonte, "DESCRICAOACRES"));
        PoeMoeda(t, "Nominal", Parte(fator, nominal));
        TKxDecimal liquido = Parte(fator, Moeda(fonte, "LIQUIDO"));
        for (const char* c : {"DESCONTO", "ABATIMENTO", "OUTRAS_DEDUCOES", "JUROS", "MULTA", "OUTROS_ACRESCIMOS",
                              "IMPOSTOSRETIDOS"}) {
            const QString nome = QString::fromLatin1(c);
            t->FieldByName(nome)->SetAsBCD(Parte(fator, Moeda(fonte, c)).Rescaled(4));
        }
        const int tipoDocBaixa = p.Baixa ? Inteiro(fonte, "TIPODOCBAIXA") : 0;
        PoeValor(t, "TipoDocBaixa", tipoDocBaixa);
        if (!pagar) {
            PoeValor(t, "ContaCorrente", Inteiro(fonte, "CONTACORRENTE"));
        } else if (p.Baixa) {
            int conta = 0;
            if (Inteiro(fonte, "IDLOTEBAIXA") != 0) {
                PoeValor(t, "SupAgrupador", Inteiro(fonte, "IDLOTEBAIXA"));
                PoeTexto(t, "DoctoBaixa", Texto(fonte, "DOCTOLOTEBAIXA"));
                conta = Inteiro(fonte, "ID_CTACORLOTE");
                PoeTexto(t, "BancoNomeCompleto", Texto(fonte, "BANCONOMECOMPLETO"));
            } else {
                conta = Inteiro(fonte, "ID_CTACORRENTE");
            }
            PoeValor(t, "ContaCorrente", conta);
            PoeTexto(t, "CodBanco", CodigoBanco(conta));
        }
        if (pagar && p.Baixa) {
            // The net value of the write-off, as the write-off computes it,
            // from the write-off's own columns the selection brings.
            const TKxDecimal bruto = Moeda(fonte, "LIQUIDO") + Moeda(fonte, "JUROS") + Moeda(fonte, "MULTA") +
                                     Moeda(fonte, "OUTROS_ACRESCIMOS");
            const TKxDecimal deducoes = Moeda(fonte, "DESCONTO") + Moeda(fonte, "ABATIMENTO") +
                                        Moeda(fonte, "OUTRAS_DEDUCOES") + Moeda(fonte, "ADIANTAMENTO");
            liquido = Parte(fator, bruto - deducoes);
        }
        PoeMoeda(t, "Liquido", liquido);
        if (p.Baixa) {
            PoeTexto(t, "Observacao", Texto(fonte, "OBSERVACAO"));
            PoeMoeda(t, "LiquidoBaixa", TKxDecimal(0, 4));
            if (tipoDocBaixa == 143)
                PoeMoeda(t, "Perda", liquido);
            else if (tipoDocBaixa == 145)
                PoeMoeda(t, "Transferencia", liquido);
            else
                PoeMoeda(t, "LiquidoBaixa", liquido);
            PoeMoeda(t, "Adiantamento", Parte(fator, Moeda(fonte, "ADIANTAMENTO")));
        }
        PoeTexto(t, "TipoMovto", p.Baixa ? (pagar ? QStringLiteral("PS") : QStringLiteral("PE"))
                                         : (pagar ? QStringLiteral("D") : QStringLiteral("C")));
        // One list per title, whatever the number of its apportionment lines.
        const QString chaveLista = tipo + QString::number(chave);
        auto lista = m_cache.constFind(chaveLista);
        if (lista == m_cache.constEnd()) {
            QString texto;
            ListaCentrosCusto(tipo, p.Baixa, texto, chave);
            lista = m_cache.insert(chaveLista, texto);
        }
        PoeTexto(t, "RateioSCI", *lista);
        t->Post();
        Passo();
    }
}

QString TProcLibCtbe::CodigoBanco(int conta)
{
    using namespace finlibctbe;
    if (conta == 0)
        return QString();
    const QString chave = QStringLiteral("B%1").arg(conta);
    auto it = m_cache.constFind(chave);
    if (it != m_cache.constEnd())
        return *it;
    const QString banco = Valor1(QStringLiteral("SELECT ag.FK_BANCO FROM ALLCONTACORRENTE c INNER JOIN ALLAGENCIABANCARIA ag "
                                                "ON ag.PK_AGENCIABANCARIA = c.FK_AGENCIABANCARIA "
                                                "WHERE c.PK_CONTACORRENTE = :K"),
                                 {{QStringLiteral("K"), conta}});
    m_cache.insert(chave, banco);
    return banco;
}

void TProcLibCtbe::CarregaMovimentos()
{
    using namespace finlibctbe;
    TKxDataSet* fonte = m_dataSets[4].get();
    TKxDataSet* t = m_dataSets[5].get();
    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        const int chave = Inteiro(fonte, "PK");
        m_fontes[2].insert(chave);
        t->Append();
        PoeValor(t, "PK", ++m_codigo);
        PoeValor(t, "Orig", chave);
        PoeValor(t, "SupAgrupador", 0);
        const int origem = Inteiro(fonte, "FK_ORIGEMDOCID");
        PoeValor(t, "SubAgrupador", origem != 0 ? origem : chave);
        PoeTexto(t, "TipoOrig", QStringLiteral("C"));
        QString docto = Texto(fonte, "NUMDOCTO").trimmed();
        if (docto.isEmpty())
            docto = Texto(fonte, "NUMDOCTOORIGEM").trimmed();
        if (docto.isEmpty())
            docto = QStringLiteral("#Seq: %1").arg(chave);
        PoeTexto(t, "Docto", docto);
        PoeValor(t, "Aprop", Inteiro(fonte, "FK_APROPFINAN"));
        PoeValor(t, "CC", Inteiro(fonte, "FK_CENTROCUSTO"));
        PoeValor(t, "CliFor", Inteiro(fonte, "CLIFOR"));
        m_chaveCliFor.insert(m_codigo, Inteiro(fonte, "CLIFOR"));
        PoeTexto(t, "CCCodigo", Texto(fonte, "CCCODIGO"));
        PoeValor(t, "TipoDoc", Inteiro(fonte, "FK_TIPODOC"));
        PoeValor(t, "TipoDocBaixa", 0);
        PoeMoeda(t, "ValorCtaCorrente", Moeda(fonte, "VALORCTACORRENTE"));
        PoeMoeda(t, "ValorCtaCorrenteCred", Moeda(fonte, "VALORCTACORRENTECRED"));
        PoeMoeda(t, "ValorCtaCorrenteDeb", Moeda(fonte, "VALORCTACORRENTEDEB"));
        PoeValor(t, "Data", fonte->FieldByName(QStringLiteral("DATA"))->Value());
        PoeTexto(t, "Historico", Texto(fonte, "HISTORICO"));
        const int conta = Inteiro(fonte, "CONTACORRENTE");
        PoeValor(t, "ContaCorrente", conta);
        // What the selection gives travels with the row.
        PoeTexto(t, "Apropriacao", Texto(fonte, "APROPRIACAO"));
        PoeTexto(t, "CodApropriacao", Texto(fonte, "CODAPROPRIACAO"));
        PoeTexto(t, "CCusto", Texto(fonte, "CCUSTO"));
        PoeTexto(t, "Setor", Texto(fonte, "SETOR"));
        PoeTexto(t, "BancoNomeCompleto", Texto(fonte, "BANCONOMECOMPLETO"));
        PoeTexto(t, "CodBanco", CodigoBanco(conta));
        PoeTexto(t, "TipoMovto",
                 Texto(fonte, "TIPOMOVTO").trimmed() == QLatin1String("C") ? QStringLiteral("PE") : QStringLiteral("PS"));
        // One list per movement, whatever the number of its apportionment lines.
        const QString chaveLista = QStringLiteral("MOV") + QString::number(chave);
        auto lista = m_cache.constFind(chaveLista);
        if (lista == m_cache.constEnd()) {
            QString texto;
            ListaCentrosCusto(QStringLiteral("MOV"), true, texto, chave);
            lista = m_cache.insert(chaveLista, texto);
        }
        PoeTexto(t, "RateioSCI", *lista);
        PoeMoeda(t, "ImpostosRetidos", TKxDecimal(0, 4));
        t->Post();
        Passo();
    }
}

void TProcLibCtbe::CarregaNotas()
{
    using namespace finlibctbe;
    TKxDataSet* fonte = m_dataSets[7].get();
    TKxDataSet* t = m_dataSets[5].get();
    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        const int chave = Inteiro(fonte, "PK");
        t->Append();
        PoeValor(t, "PK", ++m_codigo);
        PoeValor(t, "Orig", chave);
        PoeValor(t, "SupAgrupador", 0);
        PoeValor(t, "SubAgrupador", 0);
        PoeTexto(t, "TipoOrig", QStringLiteral("E"));
        const QString docto = Texto(fonte, "DOCTO").trimmed();
        PoeTexto(t, "Docto", docto.isEmpty() ? QStringLiteral("#Seq.: %1").arg(chave) : docto);
        PoeTexto(t, "OperFisica", Texto(fonte, "FK_OPERFISICA").trimmed());
        PoeValor(t, "GrupoProd", Inteiro(fonte, "FK_GRUPOPROD"));
        PoeValor(t, "Data", fonte->FieldByName(QStringLiteral("DATA"))->Value());
        PoeTexto(t, "Historico", Texto(fonte, "HISTORICO"));
        PoeTexto(t, "GrupoProduto", Texto(fonte, "GRUPOPRODUTO"));
        for (int i = 0; i < t->FieldCount(); ++i) {
            TKxField* f = t->Fields(i);
            if (!f->FieldName().startsWith(QLatin1String("ValorIt_")))
                continue;
            TKxField* origem = fonte->FindField(f->FieldName());
            if (origem && !origem->IsNull())
                f->SetAsBCD(RoundValue(origem->AsBCD()).Rescaled(4));
        }
        t->Post();
        Passo();
    }
}

void TProcLibCtbe::GeraLancamentos()
{
    using namespace finlibctbe;
    TKxDataSet* t = m_dataSets[5].get();
    t->SetIndexFieldNames(QStringLiteral("TIPOORIG;SupAgrupador;Docto;SubAgrupador"));
    QString anterior;
    bool primeiro = true;
    for (t->First(); !t->Eof(); t->Next()) {
        const QString tipoOrig = Texto(t, "TipoOrig");
        const int sup = Inteiro(t, "SupAgrupador");
        const QString chave = tipoOrig.left(1) +
                              (sup != 0 ? Dez(sup) : Texto(t, "Docto") + Dez(Inteiro(t, "SubAgrupador")));
        if (primeiro || chave.compare(anterior, Qt::CaseInsensitive) != 0)
            ++m_lote;
        primeiro = false;
        anterior = chave;
        if (tipoOrig == QLatin1String("E"))
            LancaPorOperacaoFisica();
        else
            LancaPorApropriacao();
        Passo();
    }
}

void TProcLibCtbe::LancaPorApropriacao()
{
    using namespace finlibctbe;
    TKxDataSet* t = m_dataSets[5].get();
    const int tipoDocBaixa = Inteiro(t, "TipoDocBaixa");
    const int aprop = Inteiro(t, "Aprop");
    const int tipoDoc = Inteiro(t, "TipoDoc");
    TMalha& malha = *m_malhas[m_params->Baixa && tipoDocBaixa != 140 ? 1 : 0];
    const QString chave = QString::number(aprop);
    QVector<int> faixa;
    if (tipoDocBaixa != 0)
        faixa = malha.Faixa(chave, tipoDocBaixa);
    if (tipoDocBaixa == 0 || faixa.isEmpty())
        faixa = malha.Faixa(chave, tipoDoc == 0 ? QVariant() : QVariant(tipoDoc));
    if (faixa.isEmpty())
        faixa = malha.Faixa(chave, QVariant());
    const int tipoFaixa = faixa.isEmpty() ? 0 : malha.Valor(faixa.first(), "FK_TIPODOC").toInt();
    const int padrao = ApropriacaoPadrao(m_params->Malha, aprop, tipoFaixa);
    bool lancou = false;
    if (!faixa.isEmpty()) {
        LancaLinhas(malha, faixa, false);
        lancou = true;
    }
    if (padrao != 0) {
        const QString chavePadrao = QString::number(padrao);
        QVector<int> faixaPadrao = malha.Faixa(chavePadrao, tipoDoc == 0 ? QVariant() : QVariant(tipoDoc));
        if (faixaPadrao.isEmpty())
            faixaPadrao = malha.Faixa(chavePadrao, QVariant());
        if (!faixaPadrao.isEmpty()) {
            LancaLinhas(malha, faixaPadrao, false);
            lancou = true;
        }
    }
    if (!lancou) {
        TProcLancamento l;
        l.Docto = Texto(t, "Docto");
        l.DoctoBaixa = Texto(t, "DoctoBaixa");
        l.Data = t->FieldByName(QStringLiteral("Data"))->AsDate();
        l.Orig = Inteiro(t, "Orig");
        l.Erro = QStringLiteral("Apropriação não encontrada na malha: ") + ApelidoApropriacao(aprop);
        GravaLancamento(l);
    }
}

void TProcLibCtbe::LancaPorOperacaoFisica()
{
    using namespace finlibctbe;
    TKxDataSet* t = m_dataSets[5].get();
    const QString oper = Texto(t, "OperFisica").trimmed();
    const int grupo = Inteiro(t, "GrupoProd");
    TMalha& malha = *m_malhas[2];
    QVector<int> faixa = malha.Faixa(oper, grupo == 0 ? QVariant() : QVariant(grupo));
    if (faixa.isEmpty())
        faixa = malha.Faixa(oper, QVariant());
    if (faixa.isEmpty()) {
        TProcLancamento l;
        l.Docto = Texto(t, "Docto");
        l.DoctoBaixa = Texto(t, "DoctoBaixa");
        l.Data = t->FieldByName(QStringLiteral("Data"))->AsDate();
        l.Erro = QStringLiteral("Operação Fisica não encontrada na malha: %1 Grupo: %2 ").arg(oper).arg(grupo);
        GravaLancamento(l);
        return;
    }
    LancaLinhas(malha, faixa, true);
}

void TProcLibCtbe::LancaLinhas(TMalha& malha, const QVector<int>& linhas, bool fiscal)
{
    using namespace finlibctbe;
    TKxDataSet* t = m_dataSets[5].get();
    const bool troca = !fiscal && m_params->Baixa && Inteiro(t, "TipoDocBaixa") == 140;
    for (int linha : linhas) {
        TProcLancamento l;
        l.Tipo = malha.Texto(linha, "TIPOLANCAMENTO").left(1);
        if (troca)
            l.Tipo = l.Tipo == QLatin1String("C") ? QStringLiteral("D")
                                                  : (l.Tipo == QLatin1String("D") ? QStringLiteral("C") : l.Tipo);
        l.Docto = Texto(t, "Docto");
        l.DoctoBaixa = Texto(t, "DoctoBaixa");
        l.Data = t->FieldByName(QStringLiteral("Data"))->AsDate();
        l.HistoricoMalha = malha.Texto(linha, "HISTORICO");
        l.CliFor = Inteiro(t, "CliFor");
        l.Aprop = Inteiro(t, "Aprop");
        l.NomeCliFor = Texto(t, "NomeCliFor");
        l.Historico = Texto(t, "Historico");
        l.Apropriacao = Texto(t, "Apropriacao");
        l.CodApropriacao = Texto(t, "CodApropriacao");
        l.CCusto = Texto(t, "CCusto");
        l.CodCCusto = Texto(t, "CCCodigo");
        l.BancoNomeCompleto = Texto(t, "BancoNomeCompleto");
        l.ContaCorrente = Texto(t, "ContaCorrente");
        l.RateioSCI = Texto(t, "RateioSCI");
        l.TipoMovto = Texto(t, "TipoMovto");
        l.Orig = Inteiro(t, "Orig");
        if (fiscal) {
            l.GrupoProduto = Texto(t, "GrupoProduto");
            l.ImpostosRetidos = TKxDecimal(0, 4);
        } else {
            l.IgnorarValorZero = malha.Texto(linha, "IGNORARVALORZERO").trimmed();
            l.CodBanco = Texto(t, "CodBanco");
            l.DescricaoDeduc = Texto(t, "DescricaoDeduc");
            l.DescricaoAcres = Texto(t, "DescricaoAcres");
            l.ImpostosRetidos = Moeda(t, "ImpostosRetidos");
            l.Observacao = Texto(t, "Observacao").left(50);
            l.Setor = Texto(t, "Setor").left(15);
        }
        ContaDaOrigem(malha.Valor(linha, "FK_ORIGEMCONTA").toInt(), malha.Texto(linha, "CONTACONTABILFIXA"), l);
        l.Valor = ValorFormula(malha.Texto(linha, "FORMULA"));
        const int codigo = GravaLancamento(l);
        const bool gerar = !fiscal && malha.Texto(linha, "GERARRATEIOCC").trimmed() == QLatin1String("1");
        GravaRateioCC(codigo, RoundDecimals(l.Valor, 4), gerar);
    }
}

TKxDecimal TProcLibCtbe::ValorFormula(const QString& formula)
{
    using namespace finlibctbe;
    std::shared_ptr<TGREquation>& eq = m_formulas[formula];
    if (!eq) {
        eq = std::make_shared<TGREquation>();
        eq->SetExpression(formula);
        eq->SetOnGetValue([this](const QString& operando, double& valor) { ValorOperando(operando, valor); });
    }
    // The evaluator's double becomes currency once, here.
    return TKxDecimal::FromDouble(eq->Calculate(), 4);
}

void TProcLibCtbe::ValorOperando(const QString& operando, double& valor)
{
    using namespace finlibctbe;
    const int dois = operando.indexOf(QLatin1Char(':'));
    if (dois < 0)
        return;
    const QString prefixo = operando.left(dois).trimmed();
    const QString nome = operando.mid(dois + 1).trimmed();
    if (prefixo == QLatin1String("&")) {
        valor = MetaDados ? MetaDados->GetVariable(nome) : 0;
    } else if (prefixo == QLatin1String("@")) {
        TKxField* f = m_dataSets[5] ? m_dataSets[5]->FindField(nome) : nullptr;
        if (!f)
            throw EKxError(QStringLiteral("-Campo nao encontrado."));
        valor = f->IsNull() ? 0 : f->AsFloat();
    }
}

void TProcLibCtbe::ContaDaOrigem(int origem, const QString& contaFixa, TProcLancamento& l)
{
    using namespace finlibctbe;
    auto consulta = [this](const QString& chave, const QString& sql, const QVariant& valor) -> QVector<QVariant> {
        const QString k = chave + QLatin1Char('|') + valor.toString();
        auto it = m_linhasCache.constFind(k);
        if (it != m_linhasCache.constEnd())
            return *it;
        const auto linhas = kxsql::Select(Conexao(), sql, {{QStringLiteral("K"), valor}});
        QVector<QVariant> r = linhas.isEmpty() ? QVector<QVariant>() : linhas.first();
        m_linhasCache.insert(k, r);
        return r;
    };
    auto texto = [](const QVector<QVariant>& r, int i) { return r.size() > i ? r.at(i).toString().trimmed() : QString(); };
    const int cliFor = m_chaveCliFor.value(Inteiro(m_dataSets[5].get(), "PK"), l.CliFor);
    switch (origem) {
    case 1: {
        const auto r = consulta(QStringLiteral("1"),
                                QStringLiteral("SELECT CTACTB_CLI_REC, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                cliFor);
        l.Conta = texto(r, 0);
        l.Fonte = texto(r, 1) == QLatin1String("R") ? QStringLiteral("Receita") : QStringLiteral("Cliente");
        break;
    }
    case 2: {
        const auto r = consulta(QStringLiteral("2"),
                                QStringLiteral("SELECT CTACTB_FOR_DES, RECEITADESPESA FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                cliFor);
        l.Conta = texto(r, 0);
        l.Fonte = texto(r, 1) == QLatin1String("D") ? QStringLiteral("Despesa") : QStringLiteral("Fornecedor");
        break;
    }
    case 3:
        l.Conta = texto(consulta(QStringLiteral("3"),
                                 QStringLiteral("SELECT CONTACONTABIL FROM ALLCONTACORRENTE WHERE PK_CONTACORRENTE = :K"),
                                 l.ContaCorrente.toInt()),
                        0);
        l.Fonte = QStringLiteral("C/C");
        break;
    case 4:
        l.Conta = contaFixa.trimmed();
        l.Fonte = QStringLiteral("Fixa ");
        break;
    case 5: {
        if (m_usarCCustoAprop < 0) {
            const QString v = Valor1(QStringLiteral("SELECT MALHACONTUSARCCTACCUSTAPROP FROM CONFIGGERAL"), {}).trimmed();
            m_usarCCustoAprop = (v == QLatin1String("1") || v.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ||
                                 v.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
                                    ? 1
                                    : 0;
        }
        const int cc = Inteiro(m_dataSets[5].get(), "CC");
        if (m_usarCCustoAprop == 1)
            l.Conta = texto(consulta(QStringLiteral("5a%1").arg(l.Aprop),
                                     QStringLiteral("SELECT CONTACONTABIL FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = %1 "
                                                    "AND FK_CENTROCUSTO = :K")
                                         .arg(l.Aprop),
                                     cc),
                            0);
        else
            l.Conta = texto(consulta(QStringLiteral("5"),
                                     QStringLiteral("SELECT CONTACONTABIL FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K"), cc),
                            0);
        l.Fonte = QStringLiteral("C.Custo");
        break;
    }
    case 6:
        l.Conta = texto(consulta(QStringLiteral("6"),
                                 QStringLiteral("SELECT FIRST 1 f.CTACTB_FOR_DES FROM FINCPAG p INNER JOIN ALLCLIFOR f "
                                                "ON f.PK_CLIFOR = p.FK_CLIFOR WHERE p.FK_ORIGEMDOCID = :K "
                                                "AND p.FK_ORIGEMDOC = 120"),
                                 l.Orig),
                        0);
        l.Fonte = QStringLiteral("Fornecedor Transf.");
        break;
    case 7:
        l.Conta = texto(consulta(QStringLiteral("7"),
                                 QStringLiteral("SELECT CONTACONTABIL FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"), l.Aprop),
                        0);
        l.Fonte = QStringLiteral("Apropriação");
        break;
    default:
        break;
    }
}

int TProcLibCtbe::ApropriacaoPadrao(int malha, int aprop, int tipoDoc)
{
    using namespace finlibctbe;
    QString sql = QStringLiteral("SELECT FIRST 1 FK_APROPFINANDEFAULT FROM FINMALHAAPROP WHERE FK_APROPFINAN = :A "
                                 "AND FK_MALHACONTABIL = :M AND FK_APROPFINANDEFAULT IS NOT NULL");
    QVariantMap params{{QStringLiteral("A"), aprop}, {QStringLiteral("M"), malha}};
    if (tipoDoc > 0) {
        sql += QStringLiteral(" AND FK_TIPODOC = :T");
        params.insert(QStringLiteral("T"), tipoDoc);
    }
    const QString chave = QStringLiteral("P%1|%2|%3").arg(malha).arg(aprop).arg(tipoDoc);
    auto it = m_cache.constFind(chave);
    if (it != m_cache.constEnd())
        return it->toInt();
    const QString v = Valor1(sql, params);
    m_cache.insert(chave, v);
    return v.toInt();
}

QString TProcLibCtbe::ApelidoApropriacao(int aprop)
{
    using namespace finlibctbe;
    return Valor1(QStringLiteral("SELECT APELIDO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"), {{QStringLiteral("K"), aprop}})
        .trimmed();
}

QString TProcLibCtbe::MontaHistorico(const TProcLancamento& l)
{
    using namespace finlibctbe;
    QString h = RemoveAccents(l.HistoricoMalha.toUpper());
    // Each value is worked out only when its token is there (a date or number
    // text per entry costs more than the rest of the history).
    auto troca = [&h](const char* token, const auto& valor) {
        const QLatin1String t(token);
        if (h.contains(t))
            h.replace(t, valor());
    };
    troca("@CLIFOR", [&] { return l.NomeCliFor; });
    troca("@DESCRICAO", [&] { return l.Historico; });
    troca("@GRUPOPRODUTO", [&] { return l.GrupoProduto; });
    troca("@DOCTOBAIXA", [&] { return l.DoctoBaixa; });
    troca("@DOCTO", [&] { return l.Docto.contains(QLatin1String("#Seq:")) ? QString() : l.Docto; });
    troca("@DESCRDED", [&] { return l.DescricaoDeduc; });
    troca("@DESCRACR", [&] { return l.DescricaoAcres; });
    troca("@BANCO", [&] { return l.CodBanco; });
    troca("@DATA", [&] { return l.Data.toString(QStringLiteral("dd/MM/yyyy")); });
    troca("@CAPROP", [&] { return l.CodApropriacao; });
    troca("@APROP", [&] { return l.Apropriacao; });
    troca("@CCCUSTO", [&] { return l.CodCCusto; });
    troca("@CCUSTO", [&] { return l.CCusto; });
    troca("@NOMEBANCO", [&] { return l.BancoNomeCompleto; });
    troca("@IMPRETIDOS", [&] { return NumeroGeral(l.ImpostosRetidos); });
    troca("@OBS", [&] { return l.Observacao; });
    if (h.contains(QLatin1String("@FORDEST"))) {
        const QString nome = Valor1(QStringLiteral("SELECT DISTINCT f.NOME FROM FINCPAG p INNER JOIN ALLCLIFOR f "
                                                   "ON f.PK_CLIFOR = p.FK_CLIFOR WHERE p.FK_ORIGEMDOCID = :K"),
                                    {{QStringLiteral("K"), l.Orig}});
        h.replace(QLatin1String("@FORDEST"), nome.isEmpty() ? QStringLiteral(" ") : QStringLiteral("Empresa Destino: ") + nome);
    }
    return h;
}

int TProcLibCtbe::GravaLancamento(const TProcLancamento& l)
{
    using namespace finlibctbe;
    const int codigo = ++m_codigo;
    if (l.Valor.Sign() <= 0 && l.IgnorarValorZero == QLatin1String("1") && l.Erro.isEmpty())
        return codigo;
    TKxDataSet* e = m_dataSets[8].get();
    e->Append();
    PoeValor(e, "CODIGO", codigo);
    PoeTexto(e, "TIPO", l.Tipo);
    PoeValor(e, "MULTIPLO", m_lote);
    PoeTexto(e, "DOCTO", l.Docto);
    PoeTexto(e, "DOCTOBAIXA", l.DoctoBaixa);
    PoeValor(e, "DATA", l.Data);
    PoeTexto(e, "APROPRIACAO", l.Apropriacao);
    PoeTexto(e, "CCusto", l.CCusto);
    PoeTexto(e, "CodCCusto", l.CodCCusto);
    PoeTexto(e, "CodApropriacao", l.CodApropriacao);
    PoeTexto(e, "BancoNomeCompleto", l.BancoNomeCompleto);
    PoeTexto(e, "ContaCorrente", l.ContaCorrente);
    PoeTexto(e, "Setor", l.Setor);
    PoeTexto(e, "RateioSCI", l.RateioSCI);
    PoeTexto(e, "TipoMovto", l.TipoMovto);
    PoeValor(e, "TOTALIZADOR", false);
    PoeMoeda(e, "ImpostosRetidos", RoundValue(l.ImpostosRetidos));
    if (!l.Erro.isEmpty()) {
        PoeTexto(e, "ERRO_REG", l.Erro);
    } else {
        PoeTexto(e, "HISTORICO", MontaHistorico(l));
        PoeTexto(e, "CONTA", l.Conta);
        PoeMoeda(e, l.Tipo == QLatin1String("C") ? "VLRCREDITO" : "VLRDEBITO", l.Valor);
        PoeMoeda(e, "VALOR", l.Valor);
        QString erro;
        if (IsBlank(l.Conta))
            erro = QStringLiteral("Conta Contabil não encontrada. ");
        if (l.Valor.Sign() <= 0)
            erro += QStringLiteral("Lançamento zerado. Verifique o campo \"Fórmula para valor\" da apropriação: ") +
                    l.CodApropriacao;
        if (!erro.isEmpty()) {
            QString detalhe;
            const QString& f = l.Fonte;
            if (f == QLatin1String("Receita") || f == QLatin1String("Cliente") || f == QLatin1String("Despesa") ||
                f == QLatin1String("Fornecedor"))
                detalhe = QStringLiteral(" %1-%2").arg(l.CliFor).arg(l.NomeCliFor);
            else if (f == QLatin1String("C/C"))
                detalhe = QLatin1Char(' ') + l.CodBanco;
            else if (f == QLatin1String("Fixa "))
                detalhe = QStringLiteral(" verifique a conta fixa na malha, referente a apropriação : %1").arg(l.Aprop);
            else if (f == QLatin1String("C.Custo"))
                detalhe = QLatin1Char(' ') + l.CodCCusto;
            else if (f == QLatin1String("Fornecedor Transf."))
                detalhe = QStringLiteral(" %1 - %2").arg(l.CliFor).arg(l.NomeCliFor);
            else if (f == QStringLiteral("Apropriação"))
                detalhe = QLatin1Char(' ') + l.CodApropriacao;
            const QString fonte = f.isEmpty() ? QString() : QStringLiteral("[Fonte : ") + f + detalhe + QLatin1Char(']');
            PoeTexto(e, "ERRO_REG", erro + QLatin1Char(' ') + fonte);
        }
    }
    e->Post();
    return codigo;
}

void TProcLibCtbe::GravaRateioCC(int codigo, const TKxDecimal& valor, bool gerarRateio)
{
    using namespace finlibctbe;
    if (!gerarRateio)
        return;
    TKxDataSet* t = m_dataSets[5].get();
    const QString tipoOrig = Texto(t, "TipoOrig");
    const int fonte = tipoOrig == QLatin1String("P") ? 0 : tipoOrig == QLatin1String("R") ? 1
                                                   : tipoOrig == QLatin1String("C") ? 2
                                                                                    : -1;
    if (fonte < 0 || !m_fontes[fonte].contains(Inteiro(t, "Orig")))
        return;
    TKxDataSet* c = m_dataSets[9].get();
    c->Append();
    PoeValor(c, "LANCAMENTO", codigo);
    PoeValor(c, "CC", Inteiro(t, "CC"));
    PoeTexto(c, "Codigo", Texto(t, "CCCodigo"));
    PoeTexto(c, "Setor", Texto(t, "Setor"));
    PoeMoeda(c, "VALOR", valor);
    c->Post();
}

void TProcLibCtbe::ConfereTotais()
{
    using namespace finlibctbe;
    TKxDataSet* e = m_dataSets[8].get();
    TKxDataSet* c = m_dataSets[9].get();
    QHash<int, TKxDecimal> somas;
    c->SetFiltered(false);
    for (c->First(); !c->Eof(); c->Next())
        somas[Inteiro(c, "LANCAMENTO")] += Moeda(c, "VALOR");
    struct TTotal {
        TKxDecimal debito = TKxDecimal(0, 4);
        TKxDecimal credito = TKxDecimal(0, 4);
    };
    QVector<TTotal> totais(m_lote + 1);
    m_rolando = true;
    e->SetIndexFieldNames(QStringLiteral("MULTIPLO;TOTALIZADOR"));
    for (e->First(); !e->Eof(); e->Next()) {
        const int lote = Inteiro(e, "MULTIPLO");
        const int codigo = Inteiro(e, "CODIGO");
        auto it = somas.constFind(codigo);
        if (it != somas.constEnd()) {
            const TKxDecimal valor = Moeda(e, "VALOR");
            if (RoundValue(valor) != RoundValue(*it)) {
                const QString alerta = Texto(e, "ALERTA");
                e->Edit();
                PoeTexto(e, "ALERTA",
                         QStringLiteral("O total dos custos está  diferente do total do lançamento. Diferença: ") +
                             FormatMoney((valor - *it).ToDouble()) + QStringLiteral("\r\n") + alerta);
                e->Post();
            }
        }
        if (lote >= 1 && lote <= m_lote) {
            totais[lote].debito += Moeda(e, "VLRDEBITO");
            totais[lote].credito += Moeda(e, "VLRCREDITO");
        }
    }
    for (int lote = 1; lote <= m_lote; ++lote) {
        const TTotal& t = totais.at(lote);
        e->Append();
        PoeMoeda(e, "VLRCREDITO", t.credito);
        PoeMoeda(e, "VLRDEBITO", t.debito);
        PoeMoeda(e, "VALOR", t.credito + t.debito);
        PoeValor(e, "MULTIPLO", lote);
        PoeTexto(e, "CONTA", QStringLiteral("T O T A L"));
        PoeValor(e, "TOTALIZADOR", true);
        if (RoundValue(t.debito) != RoundValue(t.credito))
            PoeTexto(e, "ALERTA", QStringLiteral("Os totais de Débito e Crédito estão diferentes. Diferença: ") +
                                      FormatMoney((t.credito - t.debito).ToDouble()) + QStringLiteral("\r\n"));
        e->Post();
        Passo();
    }
    m_rolando = false;
}

void TProcLibCtbe::PreparaExportacao()
{
    using namespace finlibctbe;
    TKxDataSet* e = m_dataSets[8].get();
    if (!e)
        return;
    m_rolando = true;
    e->First();
    while (!e->Eof()) {
        if (!IsBlank(Texto(e, "ERRO_REG")) || e->FieldByName(QStringLiteral("TOTALIZADOR"))->AsBoolean())
            e->Delete();
        else
            e->Next();
    }
    m_rolando = false;
}

void TProcLibCtbe::ListaCentrosCusto(const QString& tipo, bool baixa, QString& lista, int chave)
{
    using namespace finlibctbe;
    QString limite = QStringLiteral(" Select ");
    if (QtdeCentrosCusto > 0)
        limite = PularCentrosCusto <= 0 ? QStringLiteral(" Select First %1 ").arg(QtdeCentrosCusto)
                                        : QStringLiteral(" Select First %1 Skip %2").arg(QtdeCentrosCusto).arg(PularCentrosCusto);
    QString corpo;
    const QString colunas = QStringLiteral("cc.contacontabil, cc.codigo, ");
    if ((tipo == QLatin1String("REC") || tipo == QLatin1String("PAG")) && baixa) {
        const QString t = tipo == QLatin1String("REC") ? QStringLiteral("CREC") : QStringLiteral("CPAG");
        const QString v = tipo == QLatin1String("REC") ? QStringLiteral("valordoctorec") : QStringLiteral("valordoctopag");
        corpo = colunas + QStringLiteral("CAST(a.valorrateio / bx.%2 AS NUMERIC(15,7)) AS PERC FROM FIN%1DOCBAIXA bx "
                                         "INNER JOIN FIN%1DOCBAIXALINK l ON l.FK_%1DOCBAIXA = bx.PK_%1DOCBAIXA "
                                         "INNER JOIN FIN%1 r ON r.PK_%1 = l.FK_%1 "
                                         "INNER JOIN FIN%1APROPRATEIO a ON a.FK_%1 = r.PK_%1 "
                                         "INNER JOIN CONCENTROCUSTO cc ON cc.PK_CENTROCUSTO = a.FK_CENTROCUSTO "
                                         "WHERE bx.FK_SITUACAO NOT IN (3, 26) AND r.PK_%1 = :K")
                              .arg(t, v);
    } else if (tipo == QLatin1String("REC") || tipo == QLatin1String("PAG")) {
        const QString t = tipo == QLatin1String("REC") ? QStringLiteral("CREC") : QStringLiteral("CPAG");
        corpo = colunas + QStringLiteral("CAST(a.valorrateio / r.valorparcela AS NUMERIC(15,7)) AS PERC FROM FIN%1 r "
                                         "INNER JOIN FIN%1APROPRATEIO a ON a.FK_%1 = r.PK_%1 "
                                         "INNER JOIN CONCENTROCUSTO cc ON cc.PK_CENTROCUSTO = a.FK_CENTROCUSTO "
                                         "WHERE r.PK_%1 = :K")
                              .arg(t);
    } else if (tipo == QLatin1String("NF")) {
        corpo = colunas + QStringLiteral(
                              "SUM(CAST(CAST(i.totalbruto / p.totalgeral AS NUMERIC(18,5)) * "
                              "CAST(c.quantidade / i.quantidade AS NUMERIC(18,5)) AS NUMERIC(18,5))) AS PERC "
                              "FROM ITEMPEDIDONOTA i INNER JOIN PEDIDONOTA p ON p.PK_PEDIDONOTA = i.FK_PEDIDONOTA "
                              "INNER JOIN ITEMCENTROCUSTO c ON c.FK_ITEMPEDIDONOTA = i.PK_ITEMPEDIDONOTA "
                              "INNER JOIN CONCENTROCUSTO cc ON cc.PK_CENTROCUSTO = c.FK_CENTROCUSTO "
                              "WHERE c.QUANTIDADE IS NOT NULL AND i.FK_PEDIDONOTA = :K "
                              "GROUP BY i.FK_PEDIDONOTA, cc.contacontabil, cc.codigo "
                              // The pairs in cost-centre code order, so that the same
                              // note always gives the same list.
                              "ORDER BY cc.codigo, cc.contacontabil");
    } else if (tipo == QLatin1String("MOV")) {
        corpo = colunas + QStringLiteral("CAST(a.valorrateio / r.valormovto AS NUMERIC(15,7)) AS PERC FROM FINMOVCTACORR r "
                                         "INNER JOIN FINMOVCTACORRAPROPRATEIO a ON a.FK_MOVCTACORR = r.PK_MOVCTACORR "
                                         "INNER JOIN CONCENTROCUSTO cc ON cc.PK_CENTROCUSTO = a.FK_CENTROCUSTO "
                                         "WHERE r.PK_MOVCTACORR = :K");
    } else {
        lista.clear();
        return;
    }
    const auto linhas = kxsql::Select(Conexao(), limite + corpo, {{QStringLiteral("K"), chave}});
    lista.clear();
    int escritos = 0;
    for (const auto& l : linhas) {
        if (QtdeCentrosCusto > 0 && escritos >= QtdeCentrosCusto)
            break;
        TKxDecimal perc;
        if (!TKxDecimal::TryParse(l.value(2).toString(), &perc))
            perc = TKxDecimal::FromDouble(l.value(2).toDouble(), 7);
        if (QtdeCentrosCusto > 0)
            perc = perc * TKxDecimal::FromInt(100);
        lista += l.value(1).toString().trimmed().remove(QLatin1Char('.')) + QLatin1Char(',') + MascaraPonto(perc) +
                 QLatin1Char(',');
        ++escritos;
    }
    for (; QtdeCentrosCusto > 0 && escritos < QtdeCentrosCusto; ++escritos)
        lista += QStringLiteral(",,");
}

namespace libctbeexporta {

using namespace finlibctbe;

QVector<TLinhaExportacao> PreparaArquivo(TProcLibCtbe& proc)
{
    proc.PreparaExportacao();
    TKxDataSet* e = proc.DataSet(8);
    TKxDataSet* c = proc.DataSet(9);
    QMultiHash<int, int> linhasCentro;
    QVector<QVector<QVariant>> centros;
    c->SetFiltered(false);
    for (c->First(); !c->Eof(); c->Next()) {
        linhasCentro.insert(Inteiro(c, "LANCAMENTO"), centros.size());
        centros.append({Inteiro(c, "CC"), Texto(c, "Codigo"), QVariant::fromValue(Moeda(c, "VALOR")), Texto(c, "Setor")});
    }
    e->SetIndexFieldNames(QStringLiteral("MULTIPLO;DOCTO;DATA"));
    QVector<TLinhaExportacao> linhas;
    for (e->First(); !e->Eof(); e->Next()) {
        const bool credito = Texto(e, "TIPO") == QLatin1String("C");
        TLinhaExportacao base;
        base.Multiplo = Inteiro(e, "MULTIPLO");
        base.Data = e->FieldByName(QStringLiteral("DATA"))->AsDate();
        base.Historico = Texto(e, "HISTORICO");
        base.Docto = Texto(e, "DOCTO");
        (credito ? base.ContaCr : base.ContaDb) = Texto(e, "CONTA");
        QList<int> minhas = linhasCentro.values(Inteiro(e, "CODIGO"));
        std::sort(minhas.begin(), minhas.end());
        if (minhas.isEmpty()) {
            TLinhaExportacao l = base;
            (credito ? l.CodigoCcCr : l.CodigoCcDb) = QStringLiteral("0");
            l.Valor = Moeda(e, "VALOR");
            l.RateioSCI = Texto(e, "RateioSCI");
            l.TipoMovto = Texto(e, "TipoMovto");
            linhas << l;
        }
        for (int i : minhas) {
            const auto& cc = centros.at(i);
            TLinhaExportacao l = base;
            (credito ? l.CcCr : l.CcDb) = cc.at(0).toInt();
            (credito ? l.CodigoCcCr : l.CodigoCcDb) = cc.at(1).toString();
            (credito ? l.SetorCred : l.SetorDeb) = cc.at(3).toString();
            l.Valor = cc.at(2).value<TKxDecimal>();
            linhas << l;
        }
    }
    Emparelha(linhas);
    return linhas;
}

void Emparelha(QVector<TLinhaExportacao>& linhas)
{
    for (int i = 0; i < linhas.size(); ++i) {
        TLinhaExportacao& a = linhas[i];
        const bool temCr = !a.ContaCr.isEmpty();
        const bool temDb = !a.ContaDb.isEmpty();
        if (temCr == temDb)
            continue;
        for (int j = i + 1; j < linhas.size() && linhas.at(j).Multiplo == a.Multiplo; ++j) {
            const TLinhaExportacao& b = linhas.at(j);
            const bool outroLado = temCr ? (!b.ContaDb.isEmpty() && b.ContaCr.isEmpty())
                                         : (!b.ContaCr.isEmpty() && b.ContaDb.isEmpty());
            if (!outroLado || b.Valor != a.Valor || b.Data != a.Data ||
                b.Historico.compare(a.Historico, Qt::CaseInsensitive) != 0)
                continue;
            if (temCr) {
                a.ContaDb = b.ContaDb;
                a.CcDb = b.CcDb;
                a.CodigoCcDb = b.CodigoCcDb;
                a.SetorDeb = b.SetorDeb;
            } else {
                a.ContaCr = b.ContaCr;
                a.CcCr = b.CcCr;
                a.CodigoCcCr = b.CodigoCcCr;
                a.SetorCred = b.SetorCred;
            }
            linhas.remove(j);
            break;
        }
    }
}

QStringList QuebraHistorico(const QString& historico)
{
    const QString h = historico.trimmed();
    QStringList pedacos;
    for (int i = 0; i < h.size() && pedacos.size() < 4; i += 40)
        pedacos << h.mid(i, 40);
    return pedacos;
}

namespace {

bool Inteira(const QString& conta, qint64* valor)
{
    bool ok = false;
    const qint64 v = conta.trimmed().toLongLong(&ok);
    if (ok && valor)
        *valor = v;
    return ok;
}

QString CampoConta(const QString& conta, bool recusa)
{
    qint64 v = 0;
    if (!Inteira(conta, &v)) {
        if (recusa)
            throw EKxError(QStringLiteral("'%1' não é um número inteiro válido.").arg(conta));
        return QStringLiteral("0000000");
    }
    return PadLeft(QString::number(v), 7, QLatin1Char('0'));
}

const QString kM = QStringLiteral("M      ");

QString LinhaOutro(int sequencia, const TLinhaExportacao& l, const QString& primeira, const QString& segunda)
{
    QString valor = RoundDecimals(l.Valor, 2).Rescaled(2).ToString().replace(QLatin1Char('.'), QLatin1Char(','));
    return PadLeft(QString::number(sequencia), 7, QLatin1Char('0')) + l.Data.toString(QStringLiteral("dd/MM")) +
           primeira + segunda + PadLeft(valor, 17, QLatin1Char('0')) + QStringLiteral("99999") +
           PadRight(l.Historico, 200) + Spaces(84);
}

}  // namespace

QStringList LinhasOutroSistema(QVector<TLinhaExportacao> linhas)
{
    QStringList saida;
    int sequencia = 0;
    QChar classe;
    while (!linhas.isEmpty()) {
        ++sequencia;
        const int lote = linhas.first().Multiplo;
        QVector<int> doLote;
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas.at(i).Multiplo == lote)
                doLote << i;
        int c = 0;
        int d = 0;
        QChar nova;
        for (int i : doLote) {
            if (!linhas.at(i).ContaCr.isEmpty())
                ++c;
            else if (!linhas.at(i).ContaDb.isEmpty())
                ++d;
            if (d > 1) {
                nova = QLatin1Char('C');
                break;
            }
            if (c > 1) {
                nova = QLatin1Char('D');
                break;
            }
        }
        if (nova.isNull() && c == 1 && d == 1)
            nova = QLatin1Char('D');
        if (!nova.isNull())
            classe = nova;
        const TLinhaExportacao& primeira = linhas.at(doLote.first());
        QVector<int> escritas;
        if ((!primeira.ContaCr.isEmpty() && !primeira.ContaDb.isEmpty()) || classe.isNull()) {
            saida << LinhaOutro(sequencia, primeira, CampoConta(primeira.ContaDb, false),
                                CampoConta(primeira.ContaCr, false));
            linhas.remove(doLote.first());
            continue;
        }
        const bool porDebito = classe == QLatin1Char('D');
        int base = -1;
        for (int i : doLote)
            if (!(porDebito ? linhas.at(i).ContaDb : linhas.at(i).ContaCr).isEmpty()) {
                base = i;
                break;
            }
        if (base >= 0) {
            const TLinhaExportacao& b = linhas.at(base);
            const QString contaBase = CampoConta(porDebito ? b.ContaDb : b.ContaCr, true);
            saida << (porDebito ? LinhaOutro(sequencia, b, kM, contaBase) : LinhaOutro(sequencia, b, contaBase, kM));
            escritas << base;
            for (int i : doLote) {
                if (i == base)
                    continue;
                const TLinhaExportacao& l = linhas.at(i);
                const QString outra = porDebito ? l.ContaCr : l.ContaDb;
                if (outra.isEmpty())
                    continue;
                saida << LinhaOutro(sequencia, l, porDebito ? CampoConta(outra, true) : contaBase,
                                    porDebito ? contaBase : CampoConta(outra, true));
                escritas << i;
            }
        }
        // Whatever the pass left of the lot is written one line a row, debit then credit.
        for (int i : doLote)
            if (!escritas.contains(i)) {
                const TLinhaExportacao& l = linhas.at(i);
                saida << LinhaOutro(sequencia, l, CampoConta(l.ContaDb, false), CampoConta(l.ContaCr, false));
            }
        for (int k = doLote.size() - 1; k >= 0; --k)
            linhas.remove(doLote.at(k));
    }
    return saida;
}

QStringList LinhasSCI(const QVector<TLinhaExportacao>& linhas)
{
    QStringList saida;
    int numero = 0;
    int lote = 0;
    int multiploAnterior = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaExportacao& inicio = linhas.at(i);
        if (lote == 0 || inicio.Multiplo != multiploAnterior)
            ++lote;
        multiploAnterior = inicio.Multiplo;
        QString linha = QString::number(++numero) + QLatin1Char(',') + inicio.Data.toString(QStringLiteral("yyyyMMdd")) +
                        QLatin1Char(',');
        const TLinhaExportacao* dados = &inicio;
        QString debito = inicio.ContaDb;
        QString credito = inicio.ContaCr;
        if ((debito.isEmpty() || credito.isEmpty()) && i + 1 < linhas.size()) {
            ++i;
            dados = &linhas.at(i);
            if (!dados->ContaDb.isEmpty())
                debito = dados->ContaDb;
            if (!dados->ContaCr.isEmpty())
                credito = dados->ContaCr;
        }
        // A comma in the history would split its field.
        QString historico = dados->Historico;
        historico.replace(QLatin1Char(','), QLatin1Char(' '));
        linha += debito + QLatin1Char(',') + credito + QLatin1Char(',') + MascaraPonto(dados->Valor) +
                 QStringLiteral(",0,") + historico + QStringLiteral(",DCTO") + dados->Docto + QLatin1Char(',') +
                 QString::number(lote) + QStringLiteral(",,,A,,,,,");
        saida << linha;
    }
    return saida;
}

void GravaArquivo(const QString& caminho, const QStringList& linhas)
{
    QByteArray dados;
    for (const QString& l : linhas) {
        dados += KxCp1252Encode(l);
        dados += "\r\n";
    }
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1.").arg(caminho));
    if (arquivo.write(dados) != dados.size() || !arquivo.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1.").arg(caminho));
}

namespace {

int InteiroDoTexto(const QString& texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw EKxError(QStringLiteral("'%1' não é um número inteiro válido.").arg(texto));
    return v;
}

}  // namespace

void GravaLayoutEDI(const QVector<TLinhaExportacao>& linhas, const QString& definicao, const QString& caminho,
                    int lancamento, int lote)
{
    TKxFormatText f;
    f.SetDefinicao(definicao);
    f.AplicaDefinicao();
    f.TamLinha = 300;
    const QFileInfo info(caminho);
    f.Diretorio = QDir::toNativeSeparators(info.absolutePath()) + QDir::separator();
    f.NomeArquivo = info.fileName();
    f.CriaArquivo();
    try {
        TKxColFormatList* registro = f.Registro(QStringLiteral("1"));
        if (!registro)
            throw EKxError(QStringLiteral("-O Layout não foi encontrado."));
        int anterior = 0;
        bool primeiro = true;
        for (const TLinhaExportacao& l : linhas) {
            if (!primeiro && l.Multiplo != anterior)
                ++lote;
            primeiro = false;
            anterior = l.Multiplo;
            registro->ResetConstantes();
            auto col = [registro](const char* nome) { return registro->ColByName(QString::fromLatin1(nome)); };
            col("#NUMERO_LANCAMENTO")->SetAsInteger(lancamento);
            col("#NUMERO_LOTE_MULTIPLO")->SetAsInteger(lote);
            col("#DOCUMENTO")->SetAsString(l.Docto);
            col("#DATA_LANC_MES_ANO")->SetAsString(l.Data.toString(QStringLiteral("MM/yy")));
            col("#DATA_LANC_DIA")->SetAsString(l.Data.toString(QStringLiteral("dd")));
            col("#CONTA_DEBITO")->SetAsString(l.ContaDb);
            col("#CONTA_CREDITO")->SetAsString(l.ContaCr);
            col("#CENTRO_CUSTO_DEBITO")->SetAsInteger(OnlyDigits(l.CodigoCcDb).toLongLong());
            col("#CENTRO_CUSTO_CREDITO")->SetAsInteger(OnlyDigits(l.CodigoCcCr).toLongLong());
            col("#VALOR_LANCAMENTO")->SetAsCurrency(l.Valor.Rescaled(4).Units());
            col("#SETOR_DEB")->SetAsString(OnlyDigits(l.SetorDeb));
            col("#SETOR_CRED")->SetAsString(OnlyDigits(l.SetorCred));
            const QStringList pedacos = QuebraHistorico(l.Historico);
            const char* const colunas[] = {"#DESCRICAO_HISTORICO", "#DESCRICAO_HISTORICO_COMPL_1",
                                           "#DESCRICAO_HISTORICO_COMPL_2", "#DESCRICAO_HISTORICO_COMPL_3"};
            for (int i = 0; i < pedacos.size(); ++i)
                col(colunas[i])->SetAsString(pedacos.at(i));
            f.GravaRegistro(QStringLiteral("1"));
            ++lancamento;
        }
        f.FechaArquivo();
    } catch (...) {
        f.DescartaArquivo();
        throw;
    }
}

void Exporta(TProcLibCtbe& proc, TFormaExportacao forma, const QString& caminho, int layout,
             const QString& primeiroLancamento, const QString& primeiroLote,
             const std::function<void(const QString&)>& status)
{
    const auto definicao = kxsql::Select(Conexao(), QStringLiteral("SELECT EDILAYOUT FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :K"),
                                         {{QStringLiteral("K"), layout > 0 ? layout : 5}});
    if (definicao.isEmpty())
        throw EKxError(QStringLiteral("-O Layout não foi encontrado."));
    if (status)
        status(QStringLiteral("Pré-processando..."));
    const QVector<TLinhaExportacao> linhas = PreparaArquivo(proc);
    if (status)
        status(QStringLiteral("Gerando o arquivo..."));
    switch (forma) {
    case feLayoutEDI:
        GravaLayoutEDI(linhas, definicao.first().value(0).toString(), caminho, InteiroDoTexto(primeiroLancamento),
                       InteiroDoTexto(primeiroLote));
        break;
    case feOutroSistema:
        GravaArquivo(caminho, LinhasOutroSistema(linhas));
        break;
    case feSCI:
        GravaArquivo(caminho, LinhasSCI(linhas));
        break;
    }
}

}  // namespace libctbeexporta
