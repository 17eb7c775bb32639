#include "frmcliforrelacionados.h"

#include "cliforrelacionados.h"
#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace frmcliforrelacionados {

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

qint64 Chave(const QString& texto)
{
    bool ok = false;
    const qint64 chave = QString(texto).remove(QLatin1Char('.')).trimmed().toLongLong(&ok);
    return ok ? chave : 0;
}

} // namespace frmcliforrelacionados

TFrmCliForRelacionados::TFrmCliForRelacionados(TKxDataSet* relacionados, qint64 cliForCentral, int modo,
                                               QWidget* parent)
    : TFormPadraoGeral(parent), m_relacionados(relacionados), m_central(cliForCentral), m_modo(modo)
{
    setObjectName(QStringLiteral("FrmCliForRelacionados"));
    setWindowTitle(QStringLiteral("Clientes/Fornecedores Relacionados"));
    resize(720, 440);

    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(relacionados);
    qTipos = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM TIPORELACIONAMENTO"), this);
    m_dsTipos = new TKxDataSource(this);
    m_dsTipos->SetDataSet(qTipos);

    auto* layout = new QVBoxLayout(this);
    tnRelacionados = new TToolNavigator(this);
    tnRelacionados->setObjectName(QStringLiteral("tnRelacionados"));
    // Rows stay in the caller's data set until the caller saves its record.
    tnRelacionados->ActionCommit = false;
    tnRelacionados->SetKxDataSet(relacionados);
    tnRelacionados->OnBeforeManagerRec = [this](int operation, bool& trap) { BeforeManagerRec(operation, trap); };
    tnRelacionados->OnAfterManagerRec = [this](int operation, bool erroTrans) { AfterManagerRec(operation, erroTrans); };
    layout->addWidget(tnRelacionados);

    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* linha = new QHBoxLayout(pnlEdit);
    linha->setContentsMargins(4, 24, 4, 4);
    lcCliente = new TKxLocateCode(pnlEdit);
    lcCliente->setObjectName(QStringLiteral("lcCliente"));
    lcCliente->SetCaption(QStringLiteral("Cliente"));
    lcCliente->LocateTable = QStringLiteral("ALLCLIFOR");
    lcCliente->SetLocateKeyField(QStringLiteral("PK_CLIFOR"));
    lcCliente->SetLocateSearchFields(QStringLiteral("NOME"));
    lcCliente->SetDataSource(m_ds);
    lcCliente->SetDataField(QStringLiteral("FK_CLIFORRELACIONADOS"));
    edtInicio = new TLabelDBEdit(pnlEdit);
    edtInicio->setObjectName(QStringLiteral("edtInicio"));
    edtInicio->SetCaption(QStringLiteral("Início Relacionamento"));
    edtInicio->SetDataSource(m_ds);
    edtInicio->SetDataField(QStringLiteral("DATAINICIO"));
    cmbTipo = new TLabelDBLookupCmb(pnlEdit);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->SetCaption(QStringLiteral("Tipo Relacionamento"));
    cmbTipo->KeyField = QStringLiteral("PK_TIPORELACIONAMENTO");
    cmbTipo->ListField = QStringLiteral("DESCRICAO");
    cmbTipo->SetListSource(m_dsTipos);
    cmbTipo->SetDataSource(m_ds);
    cmbTipo->SetDataField(QStringLiteral("FK_TIPORELACIONAMENTO"));
    edtTermino = new TLabelDBEdit(pnlEdit);
    edtTermino->setObjectName(QStringLiteral("edtTermino"));
    edtTermino->SetCaption(QStringLiteral("Término Relacionamento"));
    edtTermino->SetDataSource(m_ds);
    edtTermino->SetDataField(QStringLiteral("DATATERMINO"));
    linha->addWidget(lcCliente, 2);
    linha->addWidget(edtInicio, 1);
    linha->addWidget(cmbTipo, 1);
    linha->addWidget(edtTermino, 1);
    layout->addWidget(pnlEdit);

    grdRelacionados = new TKxDbGrid(this);
    grdRelacionados->setObjectName(QStringLiteral("grdRelacionados"));
    grdRelacionados->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdRelacionados->Columns() = {coluna(QStringLiteral("FK_CLIFORRELACIONADOS"), QStringLiteral("Código"), 70),
                                  coluna(QStringLiteral("FK_CLIFORRELACIONADOS"), QStringLiteral("Nome"), 260),
                                  coluna(QStringLiteral("DATAINICIO"), QStringLiteral("Início Relacionamento"), 120),
                                  coluna(QStringLiteral("DATATERMINO"), QStringLiteral("Término Relacionamento"), 120),
                                  coluna(QStringLiteral("FK_TIPORELACIONAMENTO"), QStringLiteral("Tipo Relacionamento"), 140)};
    grdRelacionados->ColumnsChanged();
    grdRelacionados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRelacionados->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        const QVector<TKxDbGridColumn>& colunas = grdRelacionados->Columns();
        if (colunas.size() > 4 && &column == &colunas.at(1))
            text = NomeCliFor(frmcliforrelacionados::Chave(text));
        else if (colunas.size() > 4 && &column == &colunas.at(4))
            text = DescricaoTipo(frmcliforrelacionados::Chave(text));
    };
    layout->addWidget(grdRelacionados, 1);

    m_ds->OnStateChange = [this](TKxDataSource*) { AtualizaPainel(); };
}

TFrmCliForRelacionados::~TFrmCliForRelacionados()
{
    m_ds->OnStateChange = nullptr;
}

void TFrmCliForRelacionados::Executa(TKxDataSet* relacionados, qint64 cliForCentral, int modo, QWidget* parent)
{
    TFrmCliForRelacionados form(relacionados, cliForCentral, modo, parent);
    form.CreateForm();
    // Through the launcher's runner, so that a test can drive the form.
    KxExecModal(&form);
}

void TFrmCliForRelacionados::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    // The kinds are read once the form is made: in the sellers' mode only theirs.
    qTipos->Close();
    qTipos->SetCommandText(QStringLiteral("SELECT * FROM TIPORELACIONAMENTO")
                           + (m_modo == ModoVendedores ? QStringLiteral(" WHERE PK_TIPORELACIONAMENTO = 3")
                                                       : QString()));
    qTipos->Open();
    cmbTipo->ReloadList();
    // The grid names every kind, also those the sellers' mode does not offer.
    m_tipos.clear();
    std::unique_ptr<TKxDataSet> todos(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT PK_TIPORELACIONAMENTO, DESCRICAO FROM TIPORELACIONAMENTO")));
    todos->Open();
    for (todos->First(); !todos->Eof(); todos->Next())
        m_tipos.insert(todos->Fields(0)->AsLargeInt(), todos->Fields(1)->AsString());
    AtualizaPainel();
}

void TFrmCliForRelacionados::FormShow()
{
    TFormPadraoGeral::FormShow();
    // No party relates to itself; the central key is a number, never typed text.
    QString onde = QStringLiteral("Pk_CliFor <> ") + QString::number(m_central);
    if (m_modo == ModoVendedores)
        onde += QStringLiteral(" AND VENDEDOR = ") + QString::number(1);
    lcCliente->SetLocateWhere(onde);
}

void TFrmCliForRelacionados::closeEvent(QCloseEvent* event)
{
    // A half-typed row is either kept by Gravar or dropped by Cancelar, never left open.
    if (frmcliforrelacionados::Editando(m_relacionados) && !PermiteSairEdicao(nullptr, tnRelacionados)) {
        event->ignore();
        return;
    }
    TFormPadraoGeral::closeEvent(event);
}

void TFrmCliForRelacionados::AtualizaPainel()
{
    const bool editando = frmcliforrelacionados::Editando(m_relacionados);
    pnlEdit->setEnabled(editando);
    if (editando && lcCliente->isVisible() && lcCliente->isEnabled())
        lcCliente->setFocus();
}

void TFrmCliForRelacionados::BeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        m_copia = TCliForRelacionados::CopiaRelacionados(m_relacionados, operation == kxNavEditar);
        break;
    case kxNavGravar: {
        const QString repetido = TCliForRelacionados::MensagemRepetido(
            m_copia, m_relacionados->FieldByName(QStringLiteral("FK_CLIFORRELACIONADOS"))->Value());
        if (!repetido.isEmpty()) {
            Mensagem(repetido, 0);
            trap = false;
        }
        break;
    }
    default:
        break;
    }
}

void TFrmCliForRelacionados::AfterManagerRec(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    if (operation != kxNavNovo)
        return;
    m_relacionados->FieldByName(QStringLiteral("FK_CLIFORCENTRAL"))->SetValue(m_central);
    m_relacionados->FieldByName(QStringLiteral("FK_TIPORELACIONAMENTO"))
        ->SetValue(m_modo == ModoVendedores ? TCliForRelacionados::TipoVendedor : TCliForRelacionados::TipoPadrao);
}

QString TFrmCliForRelacionados::NomeCliFor(qint64 chave)
{
    if (chave == 0)
        return QString();
    const auto it = m_nomes.constFind(chave);
    if (it != m_nomes.constEnd())
        return it.value();
    std::unique_ptr<TKxDataSet> query(
        TKxDataSet::CreateQuery(QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR")));
    query->SetParamByName(QStringLiteral("PK_CLIFOR"), chave);
    query->Open();
    const QString nome = query->IsEmpty() ? QString() : query->Fields(0)->AsString();
    m_nomes.insert(chave, nome);
    return nome;
}

QString TFrmCliForRelacionados::DescricaoTipo(qint64 chave) const
{
    // Kind 0 or none shows blank.
    return chave == 0 ? QString() : m_tipos.value(chave);
}
