/*
 * Builds the accounting-mesh data module: one mesh read by its key, its appropriation rows and
 * fiscal-operation rows as details, and the entry lines of each. The entry-line queries read the
 * lines of every row of the mesh, and a client-side predicate narrows them to the current detail
 * row. Scroll and open events re-run that narrowing, and delete events remove a row's entry lines
 * before the row itself. Provisao and TipoAprop are module state that the predicates read, so
 * their setters refilter. DmFinCtbe makes the single instance on first call, owned by the
 * application.
 */
#include "dmfinctbe.h"

#include "findatamodule.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// A data source made through the shared helper, with AutoEdit chosen per source; only
// dsFinMalhaAprop is given true below.
TKxDataSource* FonteCtbe(QObject* owner, const char* nome, TKxDataSet* dataSet, bool autoEdit)
{
    TKxDataSource* fonte = findatamodule::Fonte(owner, nome, dataSet);
    fonte->AutoEdit = autoEdit;
    return fonte;
}

// Null maps to 0, the same key Filtra stores when there is no current master row, so unlinked
// lines show exactly when the master is empty.
qint64 ChaveDe(const QVariant& valor)
{
    return KxIsNull(valor) ? 0 : valor.toLongLong();
}

}  // namespace

TdmFinCtbe::TdmFinCtbe(QObject* owner)
    : QObject(owner)
{
    using findatamodule::Consulta;
    // The detail queries below use the same :PK_MALHACONTABIL parameter, which SetMasterTable lets
    // them take from the mesh row.
    qFinMalha = Consulta(this, "qFinMalha",
                         QStringLiteral("SELECT * FROM FINMALHACONTABIL \nWHERE PK_MALHACONTABIL = :PK_MALHACONTABIL"),
                         true);
    qFinMalhaAprop = Consulta(this, "qFinMalhaAprop",
                              QStringLiteral("SELECT * FROM FINMALHAAPROP\nWHERE FK_MALHACONTABIL = :PK_MALHACONTABIL"),
                              true);
    qFinMalhaAprop->SetMasterTable(qFinMalha);
    // The IN subselect returns the entry lines of all appropriation rows of the mesh at once;
    // which of them are visible is decided on the client by LinhaPassa.
    qFinMalhaConfigAprop = Consulta(
        this, "qFinMalhaConfigAprop",
        QStringLiteral("SELECT * FROM FINMALHACONFIGAPROP\nWHERE FK_MALHAAPROP IN (SELECT PK_MALHAAPROP FROM "
                       "FINMALHAAPROP WHERE FK_MALHACONTABIL = :PK_MALHACONTABIL)"),
        true);
    qFinMalhaConfigAprop->SetMasterTable(qFinMalhaAprop);
    qSelOrigemConta = Consulta(this, "qSelOrigemConta", QStringLiteral("SELECT * FROM FINMALHAORIGEMCONTA"), false);
    qSelFormula = Consulta(this, "qSelFormula", QStringLiteral("SELECT * FROM FINMALHAFORMULAVALOR"), false);
    qSelApropFinan = Consulta(this, "qSelApropFinan",
                              QStringLiteral("SELECT PK_APROPFINAN, APELIDO, DESCRICAO, TIPO FROM FINAPROPFINAN"), false);
    qFinMalhaOpeFisica = Consulta(
        this, "qFinMalhaOpeFisica",
        QStringLiteral("SELECT * FROM FINMALHAOPEFISICA\nWHERE FK_MALHACONTABIL = :PK_MALHACONTABIL"), true);
    qFinMalhaOpeFisica->SetMasterTable(qFinMalha);
    qFinMalhaConfigOpeFisica = Consulta(
        this, "qFinMalhaConfigOpeFisica",
        QStringLiteral("SELECT * FROM FINMALHACONFIGOPEFISICA\nWHERE FK_MALHAOPEFISICA IN (SELECT PK_MALHAOPEFISICA "
                       "FROM FINMALHAOPEFISICA WHERE FK_MALHACONTABIL = :PK_MALHACONTABIL)"),
        true);
    qFinMalhaConfigOpeFisica->SetMasterTable(qFinMalhaOpeFisica);
    qFatOperFisica = Consulta(this, "qFatOperFisica", QStringLiteral("SELECT PK_OPERFISICA, DESCRICAO FROM FATOPERFISICA"),
                              false);
    qSelOperFisica = Consulta(this, "qSelOperFisica", QStringLiteral("SELECT PK_OPERFISICA, DESCRICAO FROM FATOPERFISICA"),
                              false);

    dsFinMalha = FonteCtbe(this, "dsFinMalha", qFinMalha, false);
    dsFinMalhaAprop = FonteCtbe(this, "dsFinMalhaAprop", qFinMalhaAprop, true);
    dsFinMalhaConfigAprop = FonteCtbe(this, "dsFinMalhaConfigAprop", qFinMalhaConfigAprop, false);
    dsSelOrigemConta = FonteCtbe(this, "dsSelOrigemConta", qSelOrigemConta, false);
    dsSelFormula = FonteCtbe(this, "dsSelFormula", qSelFormula, false);
    dsSelApropFinan = FonteCtbe(this, "dsSelApropFinan", qSelApropFinan, false);
    dsFinMalhaOpeFisica = FonteCtbe(this, "dsFinMalhaOpeFisica", qFinMalhaOpeFisica, false);
    dsFinMalhaConfigOpeFisica = FonteCtbe(this, "dsFinMalhaConfigOpeFisica", qFinMalhaConfigOpeFisica, false);
    dsFatOperFisica = FonteCtbe(this, "dsFatOperFisica", qFatOperFisica, false);
    DsSelOperFisica = FonteCtbe(this, "DsSelOperFisica", qSelOperFisica, false);

    // Moving to another appropriation row refilters the entry lines to that row and to the current
    // Provisao.
    qFinMalhaAprop->AfterScroll = [this](TKxClientDataSet*) { FiltraConfigAprop(true); };
    // The row's entry lines go before the row, through ExcluiLinhas, so none stay behind pointing
    // to a deleted appropriation row.
    qFinMalhaAprop->BeforeDelete = [this](TKxClientDataSet*) { ExcluiLinhas(qFinMalhaConfigAprop, true); };
    // A row is refused on post when its appropriation is null, zero or negative; the EKxError
    // aborts the post and the row stays in edit.
    qFinMalhaAprop->BeforePost = [](TKxClientDataSet* ds) {
        const QVariant aprop = ds->FieldByName(QStringLiteral("FK_APROPFINAN"))->Value();
        if (KxIsNull(aprop) || aprop.toLongLong() <= 0)
            throw EKxError(QStringLiteral("-Apropriação Inválida!"));
    };
    // The appropriation rows are filtered from the start, so with the initial empty TipoAprop only
    // rows whose appropriation is unknown, or whose type is empty, stay visible.
    qFinMalhaAprop->OnFilterRecord = [this](TKxClientDataSet*) { return ApropPassa(); };
    qFinMalhaAprop->SetFiltered(true);
    // The narrowing needs the master's current row, so it is applied again each time the entry
    // lines are opened.
    qFinMalhaConfigAprop->AfterOpen = [this](TKxClientDataSet*) { FiltraConfigAprop(true); };
    qFinMalhaConfigAprop->OnFilterRecord = [this](TKxClientDataSet* ds) {
        return LinhaPassa(static_cast<TKxDataSet*>(ds), "FK_MALHAAPROP", m_filtroAprop);
    };
    qFinMalhaOpeFisica->AfterScroll = [this](TKxClientDataSet*) { FiltraConfigOpeFisica(true); };
    // Unlike the appropriation rows, the fiscal-operation rows take no BeforePost check here.
    qFinMalhaOpeFisica->BeforeDelete = [this](TKxClientDataSet*) { ExcluiLinhas(qFinMalhaConfigOpeFisica, false); };
    qFinMalhaConfigOpeFisica->AfterOpen = [this](TKxClientDataSet*) { FiltraConfigOpeFisica(true); };
    qFinMalhaConfigOpeFisica->OnFilterRecord = [this](TKxClientDataSet* ds) {
        return LinhaPassa(static_cast<TKxDataSet*>(ds), "FK_MALHAOPEFISICA", m_filtroOpeFisica);
    };
}

TdmFinCtbe::~TdmFinCtbe() = default;

// The filter is switched off while its key and provision change and on again after, so the
// predicate runs over the rows with the new values. The key is 0 when the master is closed or
// empty, and the provision is stored as "1" or "0" to compare with the PROVISAO text.
void TdmFinCtbe::Filtra(TKxDataSet* linhas, TKxDataSet* mestre, const char* campoMestre, TFiltroConfig& filtro,
                        bool comProvisao)
{
    if (!linhas->Active())
        return;
    linhas->SetFiltered(false);
    filtro.Chave = 0;
    if (mestre->Active() && !mestre->IsEmpty())
        filtro.Chave = ChaveDe(mestre->FieldByName(QString::fromLatin1(campoMestre))->Value());
    filtro.ComProvisao = comProvisao;
    filtro.Provisao = m_provisao ? QStringLiteral("1") : QStringLiteral("0");
    linhas->SetFiltered(true);
}

void TdmFinCtbe::FiltraConfigAprop(bool comProvisao)
{
    Filtra(qFinMalhaConfigAprop, qFinMalhaAprop, "PK_MALHAAPROP", m_filtroAprop, comProvisao);
}

void TdmFinCtbe::FiltraConfigOpeFisica(bool comProvisao)
{
    Filtra(qFinMalhaConfigOpeFisica, qFinMalhaOpeFisica, "PK_MALHAOPEFISICA", m_filtroOpeFisica, comProvisao);
}

// Example: current appropriation row key 12 and Provisao true give only lines with FK_MALHAAPROP
// 12 and PROVISAO "1"; with comProvisao false every line of row 12 shows.
bool TdmFinCtbe::LinhaPassa(TKxDataSet* linhas, const char* campoLink, const TFiltroConfig& filtro) const
{
    if (ChaveDe(linhas->FieldByName(QString::fromLatin1(campoLink))->Value()) != filtro.Chave)
        return false;
    if (!filtro.ComProvisao)
        return true;
    return linhas->FieldByName(QStringLiteral("PROVISAO"))->AsString() == filtro.Provisao;
}

// A row stays visible when the appropriation look-up is closed, the row has no appropriation, or
// the appropriation is not found; otherwise its TIPO must equal TipoAprop, a null TIPO counting as
// empty.
bool TdmFinCtbe::ApropPassa() const
{
    if (!qSelApropFinan->Active())
        return true;
    const QVariant aprop = qFinMalhaAprop->FieldByName(QStringLiteral("FK_APROPFINAN"))->Value();
    if (KxIsNull(aprop))
        return true;
    const QVariant achado = qSelApropFinan->Lookup(QStringLiteral("PK_APROPFINAN"), aprop, QStringLiteral("PK_APROPFINAN"));
    if (KxIsNull(achado))
        return true;
    const QVariant tipo = qSelApropFinan->Lookup(QStringLiteral("PK_APROPFINAN"), aprop, QStringLiteral("TIPO"));
    return (KxIsNull(tipo) ? QString() : tipo.toString()) == m_tipoAprop;
}

// The filter is widened to every line of the current row, whatever its provision, and lines are
// deleted from the first until none is visible; each Delete leaves the cursor on the next visible
// line. Then the provision filter is restored.
void TdmFinCtbe::ExcluiLinhas(TKxDataSet* linhas, bool aprop)
{
    if (!linhas->Active())
        return;
    aprop ? FiltraConfigAprop(false) : FiltraConfigOpeFisica(false);
    linhas->First();
    while (!linhas->IsEmpty())
        linhas->Delete();
    aprop ? FiltraConfigAprop(true) : FiltraConfigOpeFisica(true);
}

// Only the appropriation entry lines are refiltered; the fiscal-operation lines keep the provision
// they were filtered with.
void TdmFinCtbe::SetProvisao(bool value)
{
    if (value == m_provisao)
        return;
    m_provisao = value;
    FiltraConfigAprop(true);
}

// Switching the filter off and on makes the appropriation rows pass ApropPassa again with the new
// type; while they are closed the type is only stored.
void TdmFinCtbe::SetTipoAprop(const QString& tipo)
{
    if (tipo == m_tipoAprop)
        return;
    m_tipoAprop = tipo;
    if (!qFinMalhaAprop->Active()) {
        return;
    }
    qFinMalhaAprop->SetFiltered(false);
    qFinMalhaAprop->SetFiltered(true);
}

TdmFinCtbe* DmFinCtbe()
{
    // QPointer clears itself when the instance is destroyed, so the next call makes a new one.
    static QPointer<TdmFinCtbe> instance;
    if (!instance)
        instance = new TdmFinCtbe(QCoreApplication::instance());
    return instance;
}
