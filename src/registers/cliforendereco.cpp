/*
 * Declares the data set behind a party's addresses and works on the rows in memory: each new row
 * starts in Brazil, LocateTipo moves the cursor to the default address of a kind, and GetMunicipio
 * hands out the current address's municipality as one reused object. LocateTipo scans the whole
 * list with display controls off and returns to the earlier row when nothing matches.
 */
#include "cliforendereco.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "municipio.h"

TCliForEndereco::TCliForEndereco(QObject* owner)
    : TBusiness(owner)
{
}

TCliForEndereco::~TCliForEndereco() = default;

void TCliForEndereco::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllEndCliFor"));
    info->KeyField = QStringLiteral("Pk_EndCliFor");
    info->MasterField = QStringLiteral("Fk_CliFor");
    // Field order follows TColumn, pk_endCliFor as 1 up to ccm as 23; keep both lists in step.
    AddFields({
        QStringLiteral("pk_endCliFor"), QStringLiteral("fk_cliFor"), QStringLiteral("fk_municipio"),
        QStringLiteral("Entrega"), QStringLiteral("Comercial"), QStringLiteral("EndDefault"),
        QStringLiteral("Faturamento"), QStringLiteral("Cobranca"), QStringLiteral("Endereco"),
        QStringLiteral("Complemento"), QStringLiteral("Bairro"), QStringLiteral("CEP"), QStringLiteral("fk_uf"),
        QStringLiteral("Numero"), QStringLiteral("fk_transp"), QStringLiteral("fk_transpRedesp"),
        QStringLiteral("zfmcodmunicipio"), QStringLiteral("codigosuframa"), QStringLiteral("ie"),
        QStringLiteral("cnpj_cpf"), QStringLiteral("fk_pais"), QStringLiteral("pontoRef"), QStringLiteral("ccm")
    });
}

void TCliForEndereco::DoEvent(quint8 code)
{
    // The base class handles the event first; only after an insert is fk_pais then set, replacing
    // whatever the insert left there.
    TBusiness::DoEvent(code);
    if (code == beAfterInsert)
        SetFieldAsInteger(fk_pais, PaisBrasil);
}

bool TCliForEndereco::LocateTipo(int tipo)
{
    int coluna = 0;
    switch (tipo) {
    case teEntrega:
        coluna = Entrega;
        break;
    case teComercial:
        coluna = Comercial;
        break;
    case teFaturamento:
        coluna = Faturamento;
        break;
    case teCobranca:
        coluna = Cobranca;
        break;
    default:
        return false;
    }
    // Unknown kinds have already returned above, so they never move the cursor; an inactive or
    // empty list also answers false without being touched.
    if (!Active() || IsEmpty())
        return false;
    TKxDataSet* rows = GetInternalDataSet();
    TKxField* flag = FieldOf(coluna);
    TKxField* padrao = FieldOf(EndDefault);
    // The bookmark is taken before the scan so that a miss can return to the row the caller was
    // on; a hit leaves the found row current.
    const TKxBookmark current = rows->GetBookmark();
    bool found = false;
    // Controls are off during the scan and turned back on at both exits; the catch re-enables them
    // before rethrowing, so a failing scan does not leave them off.
    rows->DisableControls();
    try {
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Both texts must be "1"; an address marked for the kind but not as EndDefault is
            // passed over.
            if (flag->AsString() == QLatin1String("1") && padrao->AsString() == QLatin1String("1")) {
                found = true;
                break;
            }
        }
        // A zero or no longer valid bookmark is not followed, and the cursor then stays past the
        // last row, where the scan stopped.
        if (!found && current != 0 && rows->BookmarkValid(current))
            rows->GotoBookmark(current);
    } catch (...) {
        rows->EnableControls();
        throw;
    }
    rows->EnableControls();
    return found;
}

TMunicipio* TCliForEndereco::GetMunicipio()
{
    // A null municipality key answers nullptr and keeps the held object. Otherwise
    // GetRelatedObject gets the held object, null once the QPointer sees it destroyed, and the
    // key, and its answer is kept for the next call.
    if (IsFieldNull(fk_municipio))
        return nullptr;
    m_municipio = GetRelatedObject<TMunicipio>(this, m_municipio.data(), GetFieldAsInteger(fk_municipio));
    return m_municipio;
}
