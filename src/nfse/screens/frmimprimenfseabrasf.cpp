#include "frmimprimenfseabrasf.h"

#include "nfsetelas.h"

#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsendmail.h"
#include "nfseabrasfdao.h"
#include "nfseemail.h"
#include "nfseimpressao.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace nfsetelas;

TFrmImprimeNFSeAbrasf::TFrmImprimeNFSeAbrasf(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmImprimeNFSeAbrasf"));
    setWindowTitle(QStringLiteral("Imprimir NFS-e"));
    resize(760, 520);
    Label2->setVisible(false);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Selecione o periodo de Emissão da NFS-e's"));
    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    auto* form = new QFormLayout;
    const QDate hoje = GetDefaultConnection()->Connected() ? GetDefaultConnection()->DATE() : QDate::currentDate();
    CriaData(tsBegin, form, QStringLiteral("Periodo de Emissão"), DtIni, m_dtpIni, hoje);
    CriaData(tsBegin, form, QStringLiteral("até"), DtFin, m_dtpFin, hoje);
    DtIni->setObjectName(QStringLiteral("DtIni"));
    DtFin->setObjectName(QStringLiteral("DtFin"));
    CkbCopia = new QCheckBox(QStringLiteral("Receber uma cópia do e-mail enviado."), tsBegin);
    CkbCopia->setObjectName(QStringLiteral("CkbCopia"));
    form->addRow(QString(), CkbCopia);
    inicio->insertLayout(0, form);

    TabSheet1 = new QWidget(Pages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Pages->addTab(TabSheet1, QStringLiteral("Notas Encontradas"));
    auto* notas = new QVBoxLayout(TabSheet1);
    DbgNotas = new TKxDbGrid(TabSheet1);
    DbgNotas->setObjectName(QStringLiteral("DbgNotas"));
    DbgNotas->SetCheckField(true);
    notas->addWidget(DbgNotas);
    auto* botoes = new QHBoxLayout;
    CkbTodos = new QCheckBox(QStringLiteral("Marcar todas"), TabSheet1);
    CkbTodos->setObjectName(QStringLiteral("CkbTodos"));
    botoes->addWidget(CkbTodos);
    botoes->addStretch(1);
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
        b = new QPushButton(texto, TabSheet1);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
    };
    botao(BtnView, "BtnView", QStringLiteral("Visualizar"));
    botao(BtnMail, "BtnMail", QStringLiteral("Enviar por E-mail"));
    botao(BtnPrint, "BtnPrint", QStringLiteral("Imprimir"));
    notas->addLayout(botoes);
    m_notas = new TKxDataSet(this);
    m_dsNotas = new TKxDataSource(this);
    SetPaginas({tsBegin, TabSheet1});

    connect(BtnView, &QPushButton::clicked, this, [this] { Protegido([this] { BtnViewClick(); }); });
    connect(BtnMail, &QPushButton::clicked, this, [this] { Protegido([this] { BtnMailClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { Protegido([this] { BtnPrintClick(); }); });
    connect(CkbTodos, &QCheckBox::clicked, this, [this] { Protegido([this] { CkbTodosClick(); }); });
}

TFrmImprimeNFSeAbrasf::~TFrmImprimeNFSeAbrasf()
{
    DbgNotas->SetDataSource(nullptr);
    m_dsNotas->SetDataSet(nullptr);
}

void TFrmImprimeNFSeAbrasf::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TabSheet1)
        Protegido([this] { TabSheet1Show(); });
}

void TFrmImprimeNFSeAbrasf::TabSheet1Show()
{
    DbgNotas->SetDataSource(nullptr);
    m_dsNotas->SetDataSet(nullptr);
    TNFSeAbrasfDao::SqlNotasImpressao(DataDe(DtIni), DataDe(DtFin)).AplicaEm(m_notas);
    m_notas->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"NUMERO", "Número RPS"}, {"NUMERONFE", "Número NFS-e"}, {"DATAEMISSAO", "Emissão"}, {"NOME", "Nome "}};
    for (int i = 0; i < m_notas->FieldCount(); ++i)
        m_notas->Fields(i)->Visible = false;
    for (const auto& c : colunas) {
        TKxField* f = m_notas->FieldByName(QString::fromLatin1(c.campo));
        f->Visible = true;
        f->DisplayLabel = QString::fromUtf8(c.titulo);
    }
    m_dsNotas->SetDataSet(m_notas);
    DbgNotas->SetDataSource(m_dsNotas);
    DbgNotas->RebuildColumns();
    CkbTodos->setChecked(false);
}

void TFrmImprimeNFSeAbrasf::CkbTodosClick()
{
    if (m_notas->Active())
        DbgNotas->SelectAllRows(CkbTodos->isChecked());
}

void TFrmImprimeNFSeAbrasf::ParaMarcadas(const std::function<void()>& acao)
{
    if (!m_notas->Active())
        return;
    const struct TPrimeira {
        TKxDataSet* d;
        ~TPrimeira() { d->First(); }
    } primeira{m_notas};
    for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
        if (DbgNotas->GetRowSelected())
            acao();
    }
}

void TFrmImprimeNFSeAbrasf::BtnViewClick()
{
    if (!m_notas->Active() || m_notas->IsEmpty())
        return;
    TDMImpressaoFiscalPrint modulo;
    TNFSeImpressao::Prepara(modulo, m_notas->FieldByName(QStringLiteral("XMLNFE"))->AsString().toUtf8());
    modulo.VisualizaNFSe();
}

void TFrmImprimeNFSeAbrasf::BtnPrintClick()
{
    ParaMarcadas([this] {
        TDMImpressaoFiscalPrint modulo;
        TNFSeImpressao::Prepara(modulo, m_notas->FieldByName(QStringLiteral("XMLNFE"))->AsString().toUtf8());
        modulo.ImprimeNFSe();
    });
}

void TFrmImprimeNFSeAbrasf::BtnMailClick()
{
    const QString modelo = TNFSeEmail::ModeloLink();
    const QString copia = CkbCopia->isChecked() ? TKxSendMail::UserSettings().Email.trimmed() : QString();
    QStringList naoEnviadas;
    ParaMarcadas([&] {
        const auto campo = [this](const char* nome) { return m_notas->FieldByName(QString::fromLatin1(nome)); };
        TNFSeEmail::TNota nota;
        nota.Numero = campo("NUMERO")->AsString().trimmed();
        nota.NumeroNfe = campo("NUMERONFE")->AsString().trimmed();
        nota.CodigoVerificacao = campo("CODVERIFICACAO")->AsString().trimmed();
        nota.Email = campo("EMAIL")->AsString().trimmed();
        nota.Nome = campo("NOME")->AsString().trimmed();
        nota.Xml = campo("XMLNFE")->AsString().toUtf8();
        nota.TotalGeral = TKxDecimal(campo("TOTALGERAL")->AsCurrency(), 4);
        QString motivo;
        if (!TNFSeEmail::Envia(nota, modelo, copia, &motivo))
            naoEnviadas << motivo;
    });
    if (!naoEnviadas.isEmpty())
        Mensagem(naoEnviadas.join(QLatin1Char('\n')), 0);
}
