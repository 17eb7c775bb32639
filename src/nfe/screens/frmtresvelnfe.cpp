#include "frmtresvelnfe.h"

#include "nfelistatela.h"

#include "backupxmlnfehandle.h"
#include "nfespedhandle.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmemo.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<TBackupXmlConfiguracao()> TFrmTresvelNFe::Configuracao = [] { return TBackupXmlConfiguracao::DaSessao(); };

TFrmTresvelNFe::TFrmTresvelNFe(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_construtor(std::make_unique<TNfeSpedHandle>())
{
    setObjectName(QStringLiteral("FrmTresvelNFe"));
    setWindowTitle(QStringLiteral("Tresvel NF-e"));
    resize(760, 560);
    m_dsLista = new TKxDataSource(this);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Tresvel NF-e"));
    Label2->setText(QStringLiteral("O Tresvel NF-e é um sistema que faz um bakcup das suas NF-e's. em um DataCenter "
                                   "seguro."));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    nfelistatela::CriaPeriodo(tsBegin, QStringLiteral("Informe o Periodo de Emissão das Notas á serem enviadas"),
                              QStringLiteral("De"), QStringLiteral("até"), &DataIni, &DataFim);
    inicio->addStretch(1);

    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    const nfelistatela::TPaginaLista pagina = nfelistatela::CriaPaginaLista(
        Pages, QStringLiteral("NF-e's"), m_dsLista, QStringLiteral("Enviar"),
        {coluna(QStringLiteral("NUMERO"), QStringLiteral("Número"), 80),
         coluna(QStringLiteral("DATAEMISSAO"), QStringLiteral("Emissão"), 90),
         coluna(QStringLiteral("NOME"), QStringLiteral("Cliente"), 300)});
    TbNotas = pagina.Pagina;
    DbgNotas = pagina.Grade;
    BtnTodas = pagina.Todas;
    BtnNenhuma = pagina.Nenhuma;
    pagina.FiltrarEmissao->hide();
    Memo1 = nfelistatela::CriaPaginaLog(Pages, QStringLiteral("Enviar"), &TbsEnivo);

    connect(BtnTodas, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(true); }); });
    connect(BtnNenhuma, &QPushButton::clicked, this, [this] { KxProtege([this] { MarcaTodas(false); }); });
}

TFrmTresvelNFe::~TFrmTresvelNFe() = default;

void TFrmTresvelNFe::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_configurada = true;
}

TKxClientDataSet* TFrmTresvelNFe::Lista() const
{
    return DbgNotas->DataSet();
}

void TFrmTresvelNFe::PaginaExibida(QWidget* sheet)
{
    if (!m_configurada)
        return;
    if (sheet == TbNotas)
        KxProtege([this] { TbNotasShow(); });
    else if (sheet == TbsEnivo)
        TbsEnivoShow();
}

void TFrmTresvelNFe::TbNotasShow()
{
    nfelistatela::MostraLista(DbgNotas, m_dsLista, m_construtor->ListaNotasXml(DataIni->date(), DataFim->date()), 0);
}

bool TFrmTresvelNFe::PodeAvancar(QWidget* nextPage)
{
    if (nextPage == TbsEnivo && DbgNotas->SelectedCount() == 0) {
        Mensagem(QStringLiteral("Nenhuma Nota foi selecionada, Verifique!"), 0);
        return false;
    }
    return true;
}

void TFrmTresvelNFe::MarcaTodas(bool marcar)
{
    nfelistatela::MarcaTodas(DbgNotas, marcar);
}

void TFrmTresvelNFe::TbsEnivoShow()
{
    if (m_enviando)
        return;
    m_enviando = true;
    DesabilitaBotoes({bwVoltar, bwAvancar});
    Memo1->clear();
    const auto escreve = [this](const QString& linha) {
        Memo1->appendPlainText(linha);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    KxProtege([&] {
        escreve(QStringLiteral("Verificando notas a serem enviadas, aguarde...."));
        escreve(QString(65, QLatin1Char('-')));
        TBackupXmlNfeHandle backup(Configuracao());
        backup.Log = escreve;
        TKxClientDataSet* lista = Lista();
        for (TKxBookmark marca : nfelistatela::MarcadasEmOrdem(DbgNotas)) {
            lista->GotoBookmark(marca);
            backup.EnviaNota(lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed(),
                             lista->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDate(),
                             lista->FieldByName(QStringLiteral("XMLNFE"))->AsString().toUtf8());
        }
        escreve(QStringLiteral("Processo Concluido."));
    });
    HabilitaBotoes({bwVoltar});
    m_enviando = false;
}
