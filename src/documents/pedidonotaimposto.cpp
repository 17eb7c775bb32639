#include "pedidonotaimposto.h"

#include "pedidonota.h"
#include "pedidonotanaturezaextra.h"
#include "relacionadosdocumento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "formulafiscal.h"
#include "kxfieldvalue.h"
#include "kxrounding.h"

TPedidoNotaImposto::TPedidoNotaImposto(QObject* owner)
    : TBusiness(owner)
{
}

TPedidoNotaImposto::~TPedidoNotaImposto() = default;

void TPedidoNotaImposto::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNotaImposto"));
    info->KeyField = QStringLiteral("pk_PedidoNotaImposto");
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_PEDIDONOTAIMPOSTO_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

void TPedidoNotaImposto::GetCustomSQL(QString& sql)
{
    if (KxIsNull(m_chave))
        return;
    // Right joins, run from the document's one row down its indexes whatever
    // the index statistics say (as inner joins a database whose statistics
    // were never computed scans every tax row of every document).
    if (m_modo == moCabecalho) {
        sql = QStringLiteral("SELECT I.* FROM PEDIDONOTAIMPOSTO I "
                             "RIGHT JOIN PEDIDONOTA P ON P.FK_PEDIDONOTAIMPOSTO = I.PK_PEDIDONOTAIMPOSTO "
                             "WHERE P.PK_PEDIDONOTA = :PKVALUE AND I.PK_PEDIDONOTAIMPOSTO IS NOT NULL "
                             "ORDER BY I.PK_PEDIDONOTAIMPOSTO");
    } else {
        sql = QStringLiteral("SELECT I.* FROM PEDIDONOTAIMPOSTO I "
                             "RIGHT JOIN ITEMPEDIDONOTA T ON T.FK_PEDIDONOTAIMPOSTO = I.PK_PEDIDONOTAIMPOSTO "
                             "RIGHT JOIN PEDIDONOTA P ON P.PK_PEDIDONOTA = T.FK_PEDIDONOTA "
                             "WHERE P.PK_PEDIDONOTA = :PKVALUE AND I.PK_PEDIDONOTAIMPOSTO IS NOT NULL "
                             "ORDER BY I.PK_PEDIDONOTAIMPOSTO");
    }
}

bool TPedidoNotaImposto::Abre(TModo modo, const QVariant& chave)
{
    Close();
    m_modo = modo;
    // A document not saved yet has no rows to read: an empty list ready for
    // its new rows, opened without asking the database.
    if (KxIsNull(chave)) {
        m_chave = QVariant(qlonglong(-1));
        LoadNew();
        return false;
    }
    m_chave = chave;
    SetPKValue(m_chave);
    Open();
    return !IsEmpty();
}

bool TPedidoNotaImposto::AbreImpostoPedidoNota(const QVariant& chavePedidoNota)
{
    return Abre(moCabecalho, chavePedidoNota);
}

bool TPedidoNotaImposto::AbreImpostosItens(const QVariant& chavePedidoNota)
{
    return Abre(moItens, chavePedidoNota);
}

void TPedidoNotaImposto::LocalizaImposto(const QVariant& chave)
{
    if (!Active() || KxIsNull(chave))
        return;
    // Totals ask for the row they already stand on several times per item:
    // searching every row again made a large document's totals quadratic.
    if (!IsEditing() && !IsEmpty() && MesmaChave(FieldOf(pk_PedidoNotaImposto)->Value(), chave))
        return;
    TKxDataSet* dados = GetInternalDataSet();
    const int campo = FieldOf(pk_PedidoNotaImposto)->Index();
    const QString texto = chave.toString().trimmed().toUpper();
    const auto conhecida = m_posicoes.constFind(texto);
    if (conhecida != m_posicoes.constEnd() && MesmaChave(dados->ValueAt(conhecida.value(), campo), chave)) {
        dados->GotoBookmark(dados->BookmarkAt(conhecida.value()));
        return;
    }
    if (LocatePK(chave))
        m_posicoes.insert(texto, dados->RecNo() - 1);
}

const QVector<int>& TPedidoNotaImposto::ColunasAcumuladas()
{
    // The order in which the header row takes an item's values; vlrII, BaseII,
    // the customs expenses, the IOF and the texts are the import's own totals.
    static const QVector<int> colunas = {
        baseSubst, vlrSubst, baseIR, vlrIR, baseISS, vlrISS, baseIPI, vlrIPI, isentoIPI, outrosIPI,
        vlrIssRetido, baseICMS, vlrICMS, VlrIcmsDeson, isentoICMS, outrosICMS, baseINSS, vlrINSS,
        baseCOFINS, vlrCOFINS, basePIS, vlrPIS, baseCSLL, vlrCSLL, baseIPIFrete, vlrIPIFrete, baseRedICMS,
        vlrRedICMS, vlrRepasseICMS, baseIcmsOpPropria, valorIcmsOpPropria, BaseIcmsStRet, VlrIcmsStRet,
        VlrDif, VlrPartilhaOrig, VlrPartilhaDest, VlrBaseIcmsDest, VlrIcmsDest, VlrFundoPobreza,
        VlrFundoPobrezaSt, VlrFundoPobrezaSta, VlrIcmsSubstituto,
    };
    return colunas;
}

const QVector<int>& TPedidoNotaImposto::ColunasZeradas()
{
    static const QVector<int> colunas = [] {
        QVector<int> lista;
        for (int c = baseSubst; c <= VlrDif; ++c)
            lista << c;
        for (int c = VlrFundoPobreza; c <= VlrIcmsDest; ++c)
            lista << c;
        lista << VlrFundoPobrezaSt << VlrFundoPobrezaSta << VlrIcmsSubstituto;
        return lista;
    }();
    return colunas;
}

void TPedidoNotaImposto::ZeraValores()
{
    for (int coluna : ColunasZeradas())
        SetFieldDecimal(coluna, TKxDecimal(0, 2));
}

void TPedidoNotaImposto::AcumulaImpostoItem(TPedidoNotaImposto* imposto, bool somaIcms)
{
    if (!imposto || !imposto->Active() || imposto->IsEmpty())
        return;
    imposto->GetInternalDataSet()->DisableControls();
    try {
        for (int coluna : ColunasAcumuladas()) {
            if (!somaIcms && (coluna == baseICMS || coluna == vlrICMS))
                continue;
            // Exact sums of the rows: the header's taxes are what its items add up to.
            // Most of an item's columns are 0: adding nothing to a column that
            // holds a value leaves it as it stands, so it is not written.
            const TKxDecimal valor = imposto->GetFieldAsDecimal(coluna);
            if (valor.IsZero() && !IsFieldNull(coluna))
                continue;
            SetFieldDecimal(coluna, GetFieldAsDecimal(coluna) + valor);
        }
    } catch (...) {
        imposto->GetInternalDataSet()->EnableControls();
        throw;
    }
    imposto->GetInternalDataSet()->EnableControls();
}

void TPedidoNotaImposto::AcumulaNaturezaExtra(TPedidoNotaNaturezaExtra* natureza)
{
    if (!natureza || !natureza->Active() || natureza->IsEmpty())
        return;
    if (qobject_cast<TPedidoNota*>(natureza->parent())) {
        // The Simples credit situations carry their ICMS in the credit message,
        // not in the note's ICMS totals.
        TFormulaFiscal* formula = natureza->GetFormulaFiscal();
        if (formula && !formula->IsEmpty() && !formula->IsFieldNull(TFormulaFiscal::Fk_CSOSN)) {
            const int csosn = formula->GetFieldAsInteger(TFormulaFiscal::Fk_CSOSN);
            if (csosn == 101 || csosn == 201)
                return;
        }
    }
    using N = TPedidoNotaNaturezaExtra;
    static const QVector<QPair<int, int>> pares = {
        {baseSubst, N::BASESUBST},
        {vlrSubst, N::VLRSUBST},
        {baseISS, N::BASEISS},
        {vlrISS, N::VLRISS},
        {vlrIssRetido, N::VLRISSRETIDO},
        {baseIPI, N::BASEIPI},
        {vlrIPI, N::VLRIPI},
        {isentoIPI, N::ISENTOIPI},
        {outrosIPI, N::OUTROSIPI},
        {baseICMS, N::BASEICMS},
        {vlrICMS, N::VLRICMS},
        {isentoICMS, N::ISENTOICMS},
        {outrosICMS, N::OUTROSICMS},
        {baseRedICMS, N::BASEREDICMS},
        {vlrRedICMS, N::VLRREDICMS},
        {vlrRepasseICMS, N::VLRREPASSEICMS},
        {baseIcmsOpPropria, N::BASEICMSOPPROPRIA},
        {valorIcmsOpPropria, N::VALORICMSOPPROPRIA},
        {basePIS, N::BasePis},
        {vlrPIS, N::VlrPis},
        {baseCOFINS, N::BaseCofins},
        {vlrCOFINS, N::VlrCofins},
    };
    for (const auto& [coluna, origem] : pares)
        SetFieldDecimal(coluna, GetFieldAsDecimal(coluna) + natureza->GetFieldAsDecimal(origem));
}

TKxDecimal TPedidoNotaImposto::GetValorDescontoZFM(TPedidoNotaImposto* imposto, bool consumo)
{
    if (!imposto || !imposto->Active() || imposto->IsEmpty())
        return TKxDecimal(0, 2);
    if (consumo)
        return imposto->GetFieldAsDecimal(vlrPIS) + imposto->GetFieldAsDecimal(vlrCOFINS);
    return imposto->GetFieldAsDecimal(vlrICMS);
}
