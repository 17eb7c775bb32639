#include "frmnotificacaonfeletronica.h"

#include "nfsetelas.h"

#include "empresa.h"
#include "fraperiodo.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxwaitsink.h"
#include "lookupform.h"
#include "nfeeletronicahandle.h"
#include "runtimesession.h"
#include "session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace nfsetelas;

namespace frmnotificacaonfeletronica {

const QString kNumeroNfe = QStringLiteral("Nº NFE");

// The notes of the session company in status 2 or 3 with a service e-invoice
// record; `comNumero` only those whose NFS-e number was read back.
QString SqlNotas(const QString& colunas, bool comNumero)
{
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    return QStringLiteral("SELECT ") + colunas
           + QStringLiteral(" FROM NOTASAIDA NS INNER JOIN PEDIDONOTA PN ON PN.PK_PEDIDONOTA = NS.PK_PEDIDONOTA "
                            "INNER JOIN NOTAELETRONICA NE ON NE.FK_PEDIDONOTA = PN.PK_PEDIDONOTA "
                            "INNER JOIN ALLCLIFOR CLI ON CLI.PK_CLIFOR = PN.FK_CLIFOR "
                            "WHERE NS.FK_NOTASAIDASTATUS IN (2,3) AND PN.FK_EMPRESA = ")
           + QString::number(empresa)
           + (comNumero ? QStringLiteral(" AND NE.NUMERONFE IS NOT NULL AND NE.NUMERONFE <> ''") : QString());
}

QString Texto(TKxDataSet* lista, const QString& campo)
{
    return lista->FieldByName(campo)->AsString().trimmed();
}

} // namespace frmnotificacaonfeletronica

TFrmNotificacaoNFEletronica::TFrmNotificacaoNFEletronica(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_temp(std::make_unique<TKxClientDataSet>())
{
    using namespace frmnotificacaonfeletronica;
    setObjectName(QStringLiteral("FrmNotificacaoNFEletronica"));
    setWindowTitle(QStringLiteral("Notificação de NF Eletronica / RPS"));
    resize(760, 540);
    Label2->setText(
        QStringLiteral("Envia e-mail notificando clientes a respeito de Nota Fiscal Eletronica disponivel para consulta."));
    Label2->setWordWrap(true);
    m_dsTemp = new TKxDataSource(this);
    m_ds = new TKxDataSource(this);

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), tsBegin);
    auto* grade = new QGridLayout(filtros);
    FraPeriodo = new TfraPeriodo(filtros);
    FraPeriodo->setObjectName(QStringLiteral("FraPeriodo"));
    grade->addWidget(FraPeriodo, 0, 0, 1, 3);
    FK_CLIFOR = new TKxLocateCode(filtros);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Cliente"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome"));
    FK_CLIFOR->SetLocateDisplayField(QStringLiteral("Nome"));
    grade->addWidget(FK_CLIFOR, 1, 0, 1, 3);

    const auto numero = [&](TKxEditNum*& edit, TLookUpForm*& busca, const char* nome, const char* nomeBusca,
                            const QString& rotulo, int linha) {
        grade->addWidget(new QLabel(rotulo, filtros), linha, 0);
        edit = new TKxEditNum(filtros);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->setMaximumWidth(160);
        grade->addWidget(edit, linha, 1);
        busca = new TLookUpForm(filtros);
        busca->setObjectName(QString::fromLatin1(nomeBusca));
        busca->SetReturnToEdit(edit);
        grade->addWidget(busca, linha, 2, Qt::AlignLeft);
    };
    numero(NumNota, lkpnota, "NumNota", "lkpnota", QStringLiteral("Número NF-e"), 2);
    lkpnota->ReturnFromField = QStringLiteral("Numero");
    numero(Rps, LookUpRps, "Rps", "LookUpRps", QStringLiteral("Número RPS"), 3);
    LookUpRps->ReturnFromField = QStringLiteral("RPS");
    // The statements name the session company when the search runs.
    lkpnota->BeforeExecute = [](TLookUpForm* busca) {
        busca->SetSQL({SqlNotas(QStringLiteral("NE.NUMERONFE AS \"Numero\", CLI.NOMERESUMIDO AS \"Cliente\""), true)});
    };
    LookUpRps->BeforeExecute = [](TLookUpForm* busca) {
        busca->SetSQL({SqlNotas(QStringLiteral("PN.NUMERO AS \"RPS\", CLI.NOMERESUMIDO AS \"Cliente\""), false)});
    };
    lkpnota->SetSQL({SqlNotas(QStringLiteral("NE.NUMERONFE AS \"Numero\", CLI.NOMERESUMIDO AS \"Cliente\""), true)});
    LookUpRps->SetSQL({SqlNotas(QStringLiteral("PN.NUMERO AS \"RPS\", CLI.NOMERESUMIDO AS \"Cliente\""), false)});

    CkbCopia = new QCheckBox(QStringLiteral("Receber uma cópia do e-mail enviado."), filtros);
    CkbCopia->setObjectName(QStringLiteral("CkbCopia"));
    grade->addWidget(CkbCopia, 4, 0, 1, 3);
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), filtros);
    tipo->setObjectName(QStringLiteral("rdTipo"));
    auto* tipos = new QHBoxLayout(tipo);
    rdTipo = new QButtonGroup(this);
    const QStringList opcoes{QStringLiteral("NF Eletrônica"), QStringLiteral("RPS")};
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* opcao = new QRadioButton(opcoes[i], tipo);
        rdTipo->addButton(opcao, i);
        tipos->addWidget(opcao);
    }
    rdTipo->button(TNFEEletronicaHandle::NotificacaoNFSe)->setChecked(true);
    grade->addWidget(tipo, 5, 0, 1, 3);
    grade->setColumnStretch(2, 1);
    inicio->addWidget(filtros);
    inicio->addStretch(1);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("Destinatarios"));
    auto* destinatarios = new QVBoxLayout(TabSheet1);
    KxDbGrid1 = new TKxDbGrid(TabSheet1);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetCheckField(true);
    destinatarios->addWidget(KxDbGrid1);
    auto* botoes = new QHBoxLayout;
    btnTodos = new QPushButton(QStringLiteral("Todas"), TabSheet1);
    btnTodos->setObjectName(QStringLiteral("btnTodos"));
    btnNenhum = new QPushButton(QStringLiteral("Nenhuma"), TabSheet1);
    btnNenhum->setObjectName(QStringLiteral("btnNenhum"));
    botoes->addWidget(btnTodos);
    botoes->addWidget(btnNenhum);
    botoes->addStretch(1);
    botoes->addWidget(new QLabel(QStringLiteral("Clique em avançar para enviar o(s) e-mail(s)"), TabSheet1));
    destinatarios->addLayout(botoes);

    TabSheet2 = new QWidget(Pages);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Pages->addTab(TabSheet2, QStringLiteral("Log do envio"));
    MemoLog = new QPlainTextEdit(TabSheet2);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    (new QVBoxLayout(TabSheet2))->addWidget(MemoLog);
    SetPaginas({tsBegin, TabSheet1, TabSheet2});

    connect(btnTodos, &QPushButton::clicked, this, [this] { Protegido([this] { btnTodosClick(); }); });
    connect(btnNenhum, &QPushButton::clicked, this, [this] { Protegido([this] { btnNenhumClick(); }); });
}

TFrmNotificacaoNFEletronica::~TFrmNotificacaoNFEletronica()
{
    KxDbGrid1->SetDataSource(nullptr);
    m_ds->SetDataSet(nullptr);
    FK_CLIFOR->SetDataSource(nullptr);
    m_dsTemp->SetDataSet(nullptr);
}

void TFrmNotificacaoNFEletronica::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    FraPeriodo->Inicializa();
    TKxFieldDef cliente;
    cliente.Name = QStringLiteral("fk_CliFor");
    cliente.DataType = ftInteger;
    TKxFieldDef nota;
    nota.Name = QStringLiteral("NumNota");
    nota.DataType = ftString;
    nota.Size = 7;
    m_temp->FieldDefs() = {cliente, nota};
    m_temp->CreateDataSet();
    m_temp->Append();
    m_temp->Post();
    m_temp->Edit();
    m_dsTemp->SetDataSet(m_temp.get());
    FK_CLIFOR->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    FK_CLIFOR->SetDataSource(m_dsTemp);
    FK_CLIFOR->SetDataField(QStringLiteral("FK_CLIFOR"));
}

int TFrmNotificacaoNFEletronica::Tipo() const
{
    return rdTipo->checkedId() == TNFEEletronicaHandle::NotificacaoRPS ? TNFEEletronicaHandle::NotificacaoRPS
                                                                        : TNFEEletronicaHandle::NotificacaoNFSe;
}

void TFrmNotificacaoNFEletronica::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TabSheet1)
        Protegido([this] { TabSheet1Show(); });
    else if (sheet == TabSheet2)
        Protegido([this] { TabSheet2Show(); });
}

void TFrmNotificacaoNFEletronica::TabSheet1Show()
{
    using namespace frmnotificacaonfeletronica;
    const int cliente = m_temp->Active() ? m_temp->FieldByName(QStringLiteral("FK_CLIFOR"))->AsInteger() : 0;
    std::unique_ptr<TKxDataSet> lista =
        TNFEEletronicaHandle::ConsultaNotificacao(cliente, Tipo(), Rps->text().trimmed(), NumNota->text().trimmed(),
                                                  FraPeriodo->GetDataInicial(), FraPeriodo->GetDataFinal());
    KxDbGrid1->SetDataSource(nullptr);
    m_ds->SetDataSet(nullptr);
    m_lista = std::move(lista);
    for (int i = 0; i < m_lista->FieldCount(); ++i)
        m_lista->Fields(i)->Visible = false;
    const struct {
        QString campo;
        QString titulo;
    } colunas[] = {{QStringLiteral("RPS"), QStringLiteral("RPS")},
                   {QStringLiteral("Cliente"), QStringLiteral("Cliente")},
                   {kNumeroNfe, kNumeroNfe}};
    for (const auto& c : colunas) {
        TKxField* f = m_lista->FieldByName(c.campo);
        f->Visible = true;
        f->DisplayLabel = c.titulo;
    }
    m_ds->SetDataSet(m_lista.get());
    KxDbGrid1->SetDataSource(m_ds);
    KxDbGrid1->RebuildColumns();
}

void TFrmNotificacaoNFEletronica::MarcaDaqui(bool marca)
{
    if (!m_lista || !m_lista->Active() || m_lista->IsEmpty())
        return;
    const int atual = m_lista->RecNo();
    m_lista->DisableControls();
    const struct TVolta {
        TKxDataSet* lista;
        int linha;
        ~TVolta()
        {
            lista->SetRecNo(linha);
            lista->EnableControls();
        }
    } volta{m_lista.get(), atual};
    // The current row counts even when it is the last (Eof already set).
    do {
        KxDbGrid1->SetRowSelected(marca);
        m_lista->Next();
    } while (!m_lista->Eof());
}

void TFrmNotificacaoNFEletronica::btnTodosClick()
{
    MarcaDaqui(true);
}

void TFrmNotificacaoNFEletronica::btnNenhumClick()
{
    MarcaDaqui(false);
}

void TFrmNotificacaoNFEletronica::TabSheet2Show()
{
    using namespace frmnotificacaonfeletronica;
    MemoLog->clear();
    MemoLog->appendPlainText(QStringLiteral("Iniciando envio dos e-mails"));
    if (m_lista && m_lista->Active()) {
        m_lista->DisableControls();
        const struct TReabilita {
            TKxDataSet* lista;
            ~TReabilita() { lista->EnableControls(); }
        } reabilita{m_lista.get()};
        TKxWaitGuard espera(QStringLiteral("Aguarde enviando...."), m_lista->RecordCount());
        const bool copia = CkbCopia->isChecked();
        const int tipo = Tipo();
        for (m_lista->First(); !m_lista->Eof(); m_lista->Next()) {
            if (KxDbGrid1->GetRowSelected())
                MemoLog->appendPlainText(TNFEEletronicaHandle::EnviaEmailNotificacao(
                    m_lista->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsInteger(), tipo, copia,
                    Texto(m_lista.get(), kNumeroNfe), Texto(m_lista.get(), QStringLiteral("CODVERIFICACAO")),
                    Texto(m_lista.get(), QStringLiteral("CCM"))));
            KxWaitStep();
        }
    }
    MemoLog->appendPlainText(QStringLiteral(" "));
    MemoLog->appendPlainText(QStringLiteral(" "));
    MemoLog->appendPlainText(QStringLiteral("Finalizado o envio do e-mails"));
}
