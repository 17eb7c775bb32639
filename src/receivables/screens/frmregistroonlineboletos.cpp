#include "frmregistroonlineboletos.h"

#include "cobrancatelas.h"
#include "registroonlineboletohandle.h"

#include "chequeterceirotelas.h"
#include "empresa.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmemo.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

int TFrmRegistroOnLineBoletos::PausaMs = 1000;

TFrmRegistroOnLineBoletos::TFrmRegistroOnLineBoletos(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmRegistroOnLineBoletos"));
    setWindowTitle(QStringLiteral("Registro On-Line de Boletos."));
    resize(820, 560);
    m_ds = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Registro On-Line de Boletos"));
    Label2->setText(QStringLiteral("Registra no banco, on-line, os títulos em aberto da conta corrente emitidos no "
                                   "período."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* campos = new QFormLayout;
    Fk_ContaCorrente = new QComboBox(tsBegin);
    Fk_ContaCorrente->setObjectName(QStringLiteral("Fk_ContaCorrente"));
    campos->addRow(QStringLiteral("Conta Corrente"), Fk_ContaCorrente);
    inicio->addLayout(campos);
    auto* grupo = new QGroupBox(QStringLiteral("Emissão"), tsBegin);
    auto* datas = new QHBoxLayout(grupo);
    DtIni = new QDateEdit(QDate::currentDate(), grupo);
    DtIni->setObjectName(QStringLiteral("DtIni"));
    DtFim = new QDateEdit(QDate::currentDate(), grupo);
    DtFim->setObjectName(QStringLiteral("DtFim"));
    for (QDateEdit* data : {DtIni, DtFim})
        data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    datas->addWidget(DtIni);
    datas->addWidget(new QLabel(QStringLiteral("Até"), grupo));
    datas->addWidget(DtFim);
    inicio->addWidget(grupo);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const cobrancatelas::TPaginaTitulos pagina = cobrancatelas::CriaPaginaTitulos(
        Pages, QStringLiteral("Aguardando registro"), m_ds,
        {coluna(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60),
         coluna(QStringLiteral("NUMDOCTO"), QStringLiteral("Documento"), 90),
         coluna(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 160),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 200),
         coluna(QStringLiteral("VALORPARCELA"), QStringLiteral("Valor"), 80),
         coluna(QStringLiteral("DTEMISSAO"), QStringLiteral("Emissão"), 80),
         coluna(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 80)},
        QStringLiteral("Selecionar todos"));
    TsTitulos = pagina.Pagina;
    dbgTitulo = pagina.Grade;
    CkbAll = pagina.Todos;
    Memo = cobrancatelas::CriaPaginaLog(Pages, QStringLiteral("Registrando Titulos..."), &TsRegistrando);
}

TFrmRegistroOnLineBoletos::~TFrmRegistroOnLineBoletos()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmRegistroOnLineBoletos::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_handle = std::make_unique<TRegistroOnLineBoletoHandle>([this](const QString& linha) {
        Memo->appendPlainText(linha);
    });
    m_contas = TRegistroOnLineBoletoHandle::ContasDaEmpresa(
        RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    Fk_ContaCorrente->clear();
    Fk_ContaCorrente->addItem(QString(), 0);
    for (m_contas->First(); !m_contas->Eof(); m_contas->Next())
        Fk_ContaCorrente->addItem(m_contas->FieldByName(QStringLiteral("CONTA"))->AsString().trimmed() + QStringLiteral(" - ")
                                      + m_contas->FieldByName(QStringLiteral("NOMEBANCO"))->AsString().trimmed(),
                                  m_contas->FieldByName(QStringLiteral("PK_CONTACORRENTE"))->AsLargeInt());
    const QDate hoje = GetDefaultConnection()->DATE();
    DtIni->setDate(hoje);
    DtFim->setDate(hoje);
    m_criado = true;
}

bool TFrmRegistroOnLineBoletos::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TsTitulos)
        return true;
    if (Fk_ContaCorrente->currentData().toLongLong() <= 0) {
        Mensagem(QStringLiteral("Informe uma Conta Corrente."), 0);
        return false;
    }
    if (!DtIni->date().isValid() || !DtFim->date().isValid()) {
        Mensagem(QStringLiteral("Informe o periodo."), 0);
        return false;
    }
    return true;
}

void TFrmRegistroOnLineBoletos::PaginaExibida(QWidget* sheet)
{
    if (!m_criado)
        return;
    if (sheet == TsTitulos)
        chequeterceirotelas::Protegido([this] { TsTitulosShow(); });
    else if (sheet == TsRegistrando)
        chequeterceirotelas::Protegido([this] { TsRegistrandoShow(); });
}

void TFrmRegistroOnLineBoletos::TsTitulosShow()
{
    m_ds->SetDataSet(nullptr);
    TKxDataSet* titulos = m_handle->SelecionaTitulosRegistro(Fk_ContaCorrente->currentData().toLongLong(),
                                                              DtFim->date(), DtIni->date());
    cobrancatelas::MostraLista(dbgTitulo, m_ds, titulos);
    CkbAll->setChecked(false);
}

void TFrmRegistroOnLineBoletos::TsRegistrandoShow()
{
    Memo->clear();
    TKxClientDataSet* lista = dbgTitulo->DataSet();
    if (!lista)
        return;
    DesabilitaBotoes({bwVoltar, bwAvancar});
    try {
        for (TKxBookmark marca : cobrancatelas::MarcadasEmOrdem(dbgTitulo)) {
            lista->GotoBookmark(marca);
            m_handle->RegistraTitulo();
            if (PausaMs > 0) {
                QEventLoop espera;
                QTimer::singleShot(PausaMs, &espera, &QEventLoop::quit);
                espera.exec();
            }
        }
    } catch (...) {
        AtualizaBotoes();
        throw;
    }
    AtualizaBotoes();
}
