#include "manempresa.h"

#include "dmcom.h"
#include "dmfin.h"
#include "empresa.h"
#include "empresahandle.h"
#include "getcepwshandle.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprotege.h"
#include "libinscricao.h"
#include "lookupform.h"
#include "mancliforcontroles.h"
#include "manprodutoregras.h"
#include "prefcomercial.h"
#include "repositoriocertificados.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"
#include "kxtextutils.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manempresa {

const QString kJuridica = QStringLiteral("JURÍDICA");

QWidget* Pagina(QTabWidget* abas, const char* nome, const QString& caption)
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QString::fromLatin1(nome));
    pagina->setMinimumSize(760, 330);
    abas->addTab(pagina, caption);
    return pagina;
}

bool Vazio(TKxField* campo)
{
    return campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

}  // namespace manempresa

std::function<QStringList()> TManEmpresa::ListaCertificados = [] {
    QStringList nomes;
    for (const TRepositorioCertificados::TInfo& info : TRepositorioCertificados().Lista())
        nomes << info.Nome;
    return nomes;
};

std::function<QString(QWidget* parent, const QString& filter)> TManEmpresa::EscolheArquivo =
    [](QWidget* parent, const QString& filter) { return QFileDialog::getOpenFileName(parent, QString(), QString(), filter); };

TManEmpresa::TManEmpresa(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(DmCom())
{
    setObjectName(QStringLiteral("ManEmpresa"));
    SetCaption(QStringLiteral("Empresas"));

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("Select PK_Empresas, PK_Empresas as \"Código\", CNPJ,NomeEmpresa as \"Nome da "
                                        "Empresa\" From AllEmpresas")});
    LookUpForm1->VisibleColumns = QStringLiteral("Código,CNPJ,Nome da Empresa");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_EMPRESAS");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pgcDados = new QTabWidget(KxPagDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    tsCadastrais = manempresa::Pagina(pgcDados, "tsCadastrais", QStringLiteral("Informações Cadastrais"));
    tsAdicionais = manempresa::Pagina(pgcDados, "tsAdicionais", QStringLiteral("Dados Adicionais"));
    tsConfiguracoes = manempresa::Pagina(pgcDados, "tsConfiguracoes", QStringLiteral("Configurações"));
    tsNFSe = manempresa::Pagina(pgcDados, "tsNFSe", QStringLiteral("Config. NFS-e"));
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pgcDados, 1);
    CriaCadastrais();
    CriaAdicionais();
    CriaConfiguracoes();
    CriaNFSe();

    // The CNPJ field follows the person type, however it changes.
    m_dm->DsEmpresa->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo || campo->FieldName().compare(QLatin1String("TIPOPESSOA"), Qt::CaseInsensitive) == 0)
            TipoPessoaMudou();
    };
    connect(pgcDados, &QTabWidget::currentChanged, this, [this](int) {
        KxProtege([this] {
            if (pgcDados->currentWidget() == tsAdicionais)
                AjustaSimples();
            else if (pgcDados->currentWidget() == tsNFSe)
                CarregaCertificados();
        });
    });
}

TManEmpresa::~TManEmpresa()
{
    m_dm->DsEmpresa->OnDataChange = nullptr;
}

bool TManEmpresa::Juridica() const
{
    TKxDataSet* empresa = m_dm->qEmpresa;
    if (!empresa->Active() || (empresa->IsEmpty() && empresa->State() != dsInsert))
        return cbTipoPessoa->currentText() == manempresa::kJuridica;
    return empresa->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString().trimmed() == QLatin1String("J");
}

void TManEmpresa::CriaCadastrais()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->DsEmpresa;
    QWidget* p = tsCadastrais;
    edtCodigo = Edit(p, "edtCodigo", QStringLiteral("Código"), ds, QStringLiteral("PK_EMPRESAS"), 8, 0, 70);
    edtNome = Edit(p, "edtNome", QStringLiteral("Nome"), ds, QStringLiteral("NOMEEMPRESA"), 86, 0, 330);
    edtNomeReduzido =
        Edit(p, "edtNomeReduzido", QStringLiteral("Nome Reduzido"), ds, QStringLiteral("NOMEREDUZIDO"), 424, 0, 200);
    cbTipoPessoa = Combo(p, "cbTipoPessoa", QStringLiteral("Tipo de Pessoa"), ds, QStringLiteral("TIPOPESSOA"),
                         {QStringLiteral("FÍSICA"), manempresa::kJuridica}, {QStringLiteral("P"), QStringLiteral("J")},
                         632, 0, 120);
    edtCNPJ = Edit(p, "edtCNPJ", QStringLiteral("CNPJ"), ds, QStringLiteral("CNPJ"), 8, kLinha, 150);
    edtIE = Edit(p, "edtIE", QStringLiteral("Inscr. Estadual"), ds, QStringLiteral("IE"), 166, kLinha, 130);
    edtCCM = Edit(p, "edtCCM", QStringLiteral("CCM"), ds, QStringLiteral("CCM"), 304, kLinha, 110);
    lcMatriz = Locate(p, "lcMatriz", QStringLiteral("Matriz"), ds, QStringLiteral("FK_MATRIZ"),
                      QStringLiteral("ALLEMPRESAS"), QStringLiteral("PK_EMPRESAS"), QStringLiteral("NOMEEMPRESA"), 422,
                      kLinha, 330);
    edtEndereco = Edit(p, "edtEndereco", QStringLiteral("Endereço"), ds, QStringLiteral("ENDERECO"), 8, 2 * kLinha, 330);
    edtNumero = Edit(p, "edtNumero", QStringLiteral("Número"), ds, QStringLiteral("NUMERO"), 346, 2 * kLinha, 70);
    edtComplemento =
        Edit(p, "edtComplemento", QStringLiteral("Complemento"), ds, QStringLiteral("COMPLEMENTO"), 424, 2 * kLinha, 160);
    edtBairro = Edit(p, "edtBairro", QStringLiteral("Bairro"), ds, QStringLiteral("BAIRRO"), 592, 2 * kLinha, 160);
    edtDistrito = Edit(p, "edtDistrito", QStringLiteral("Distrito"), ds, QStringLiteral("DISTRITO"), 8, 3 * kLinha, 120);
    edtSubDistrito =
        Edit(p, "edtSubDistrito", QStringLiteral("Sub Distrito"), ds, QStringLiteral("SUBDISTRITO"), 136, 3 * kLinha, 120);
    edtCep = Edit(p, "edtCep", QStringLiteral("CEP"), ds, QStringLiteral("CEP"), 264, 3 * kLinha, 90);
    edtCep->SetMascara(QStringLiteral("99999-999;0; "));
    lcMunicipio = Locate(p, "lcMunicipio", QStringLiteral("Município"), ds, QStringLiteral("FK_MUNICIPIO"),
                         QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"), 362,
                         3 * kLinha, 200);
    lcUF = Locate(p, "lcUF", QStringLiteral("UF"), ds, QStringLiteral("FK_UF"), QStringLiteral("ALLUF"),
                  QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 570, 3 * kLinha, 170);
    edtTelefone = Edit(p, "edtTelefone", QStringLiteral("Telefone"), ds, QStringLiteral("TELEFONE"), 8, 4 * kLinha, 130);
    edtFax = Edit(p, "edtFax", QStringLiteral("Fax"), ds, QStringLiteral("FAX"), 146, 4 * kLinha, 130);
    edtRamal = Edit(p, "edtRamal", QStringLiteral("Ramal"), ds, QStringLiteral("RAMAL"), 284, 4 * kLinha, 60);

    // The registrations as tax substitute, one per state, saved with the company.
    tnIESubst = new TToolNavigator(p);
    tnIESubst->setObjectName(QStringLiteral("tnIESubst"));
    tnIESubst->SetKxDataSet(m_dm->qEmpIESubst);
    tnIESubst->SetDataSetDBMestre(m_dm->qEmpresa);
    tnIESubst->setGeometry(8, 5 * kLinha + 16, 300, qMax(26, tnIESubst->minimumSizeHint().height()));
    grdIESubst = new TKxDbGrid(p);
    grdIESubst->setObjectName(QStringLiteral("grdIESubst"));
    grdIESubst->SetDataSource(m_dm->DsEmpIESubst);
    grdIESubst->setGeometry(8, tnIESubst->geometry().bottom() + 3, 330, 90);
    pnlIESubst = new QWidget(p);
    pnlIESubst->setObjectName(QStringLiteral("pnlIESubst"));
    pnlIESubst->setGeometry(346, 5 * kLinha + 40, 400, 60);
    lcUFSubst = Locate(pnlIESubst, "lcUFSubst", QStringLiteral("Estado"), m_dm->DsEmpIESubst, QStringLiteral("FK_UF"),
                       QStringLiteral("ALLUF"), QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 0, 0, 120);
    edtIESubst = Edit(pnlIESubst, "edtIESubst", QStringLiteral("Inscr.Estadual"), m_dm->DsEmpIESubst,
                      QStringLiteral("IESUBSTITUTO"), 128, 0, 160);
    pnlIESubst->setEnabled(false);
    tnIESubst->OnAfterManagerRec = [this](int operation, bool) {
        TKxDataSet* subst = m_dm->qEmpIESubst;
        pnlIESubst->setEnabled(Editando(subst));
        if (operation == kxNavNovo) {
            subst->FieldByName(QStringLiteral("FK_EMPRESA"))
                ->SetValue(m_dm->qEmpresa->FieldByName(QStringLiteral("PK_EMPRESAS"))->Value());
            lcUFSubst->setFocus();
        }
    };

    cbTipoPessoa->OnExit = [this](QWidget*) { TipoPessoaMudou(); };
    QObject::connect(cbTipoPessoa, qOverload<int>(&QComboBox::currentIndexChanged), this,
                     [this](int) { KxProtege([this] { TipoPessoaMudou(); }); });
    edtCodigo->OnExit = [this](QWidget*) {
        TKxDataSet* empresa = m_dm->qEmpresa;
        if (empresa->State() == dsInsert) {
            TKxField* codigo = empresa->FieldByName(QStringLiteral("PK_EMPRESAS"));
            if (!codigo->IsNull()
                && RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("ALLEMPRESAS"),
                                        {QStringLiteral("PK_EMPRESAS")}, {codigo->AsLargeInt()})) {
                Mensagem(QStringLiteral("Este código de empresa já existe."), 0);
                edtCodigo->setFocus();
                throw EKxAbort();
            }
        }
        ValidaDados(edtCodigo);
    };
    edtNome->OnExit = [this](QWidget*) {
        TKxDataSet* empresa = m_dm->qEmpresa;
        if (empresa->State() == dsInsert) {
            TKxField* reduzido = empresa->FieldByName(QStringLiteral("NOMEREDUZIDO"));
            const int tamanho = reduzido->Size() > 0 ? reduzido->Size() : 40;
            reduzido->SetAsString(empresa->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString().left(tamanho));
        }
        ValidaDados(edtNome);
    };
    lcMunicipio->OnExit = [this](QWidget*) { MunicipioSai(); };
    edtCep->OnExit = [this](QWidget*) { ConsultaCep(); };
    // UF is not checked on entering it: the user came to fill it, and the
    // municipality fills it when left. A blank UF is refused on saving.
}

void TManEmpresa::CriaAdicionais()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->DsEmpresa;
    QWidget* p = tsAdicionais;
    lcAtividade = Locate(p, "lcAtividade", QStringLiteral("Código da Atividade da Empresa"), ds,
                         QStringLiteral("FK_ATIVIDADEEMPRESA"), QStringLiteral("ALLATIVIDADEEMPRESA"),
                         QStringLiteral("PK_ATIVIDADEEMPRESA"), QStringLiteral("DESCRICAO"), 8, 0, 330);
    edtDescrAtividade = Edit(p, "edtDescrAtividade", QStringLiteral("Descrição da Atividade"), ds,
                             QStringLiteral("DESCRATIVIDADEEMP"), 346, 0, 400);
    edtJucesp = Edit(p, "edtJucesp", QStringLiteral("Jucesp/Cartório"), ds, QStringLiteral("JUCESPCARTORIO"), 8, kLinha,
                     150);
    edtDataAbertura = Edit(p, "edtDataAbertura", QStringLiteral("Data de Abertura"), ds, QStringLiteral("DATAABERTURA"),
                           166, kLinha, 100);
    edtDtInicio = Edit(p, "edtDtInicio", QStringLiteral("Data de Início"), ds, QStringLiteral("DTINICIOATIVIDADE"), 274,
                       kLinha, 100);
    edtDtTermino = Edit(p, "edtDtTermino", QStringLiteral("Data de Término"), ds, QStringLiteral("DTTERMINOATIVIDADE"),
                        382, kLinha, 100);
    ckOptanteSimples = Check(p, "ckOptanteSimples", QStringLiteral("Optante do Simples"), ds,
                             QStringLiteral("OPTANTESIMPLES"), 8, 2 * kLinha, 150);
    edtTetoSimples = Edit(p, "edtTetoSimples", QStringLiteral("Valor Teto Simples"), ds, QStringLiteral("TETOSIMPLES"),
                          166, 2 * kLinha, 120);
    ckMsgSimples = Check(p, "ckMsgSimples", QStringLiteral("Msg do Simples NF Venda"), ds, QStringLiteral("MSGSIMPLES"),
                         294, 2 * kLinha, 200);
    cbTipoLucro = Combo(p, "cbTipoLucro", QStringLiteral("Tipo de Lucro"), ds, QStringLiteral("TIPOLUCRO"),
                        {QStringLiteral("Real"), QStringLiteral("Presumido")},
                        {QStringLiteral("Real"), QStringLiteral("Presumido")}, 8, 3 * kLinha, 120);
    edtCNAE = Edit(p, "edtCNAE", QStringLiteral("CNAE"), ds, QStringLiteral("CNAE"), 136, 3 * kLinha, 100);
    cbPerfilSped = Combo(p, "cbPerfilSped", QStringLiteral("Perfil SPED"), ds, QStringLiteral("PERFILSPED"),
                         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 244, 3 * kLinha, 80);
    edtLogotipo = Edit(p, "edtLogotipo", QStringLiteral("Logotipo"), ds, QStringLiteral("LOGOTIPO"), 8, 4 * kLinha, 500);
    btnLogotipo = Botao(p, "btnLogotipo", QStringLiteral("..."), 512, 4 * kLinha, 30);

    edtDataAbertura->OnExit = [this](QWidget*) { ValidaDados(edtDataAbertura); };
    edtDtInicio->OnExit = [this](QWidget*) { ValidaDados(edtDtInicio); };
    edtDtTermino->OnExit = [this](QWidget*) { ValidaDados(edtDtTermino); };
    QObject::connect(ckOptanteSimples, &QCheckBox::clicked, this, [this] { KxProtege([this] { AjustaSimples(); }); });
    QObject::connect(ckMsgSimples, &QCheckBox::clicked, this, [this] { KxProtege([this] { AjustaSimples(); }); });
    QObject::connect(btnLogotipo, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            const QString arquivo = EscolheArquivo(this, QStringLiteral("Bitmap (*.bmp)"));
            if (!arquivo.isEmpty() && Editando(m_dm->qEmpresa))
                m_dm->qEmpresa->FieldByName(QStringLiteral("LOGOTIPO"))->SetAsString(arquivo);
        });
    });
}

void TManEmpresa::CriaConfiguracoes()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->DsEmpresa;
    QWidget* p = tsConfiguracoes;
    lcPreferencia = Locate(p, "lcPreferencia", QStringLiteral("Preferências Comerciais"), ds,
                           QStringLiteral("FK_PREFERENCIA"), QStringLiteral("FATPREFERENCIA"),
                           QStringLiteral("PK_PREFERENCIA"), QStringLiteral("DESCRICAO"), 8, 0, 360);
    lcFinPreferencia = Locate(p, "lcFinPreferencia", QStringLiteral("Preferências Financeiras"), ds,
                              QStringLiteral("FK_FINPREFERENCIA"), QStringLiteral("FINPREFERENCIA"),
                              QStringLiteral("PK_PREFERENCIA"), QStringLiteral("DESCRICAO"), 376, 0, 370);
    lcInstrucaoCobranca = Locate(p, "lcInstrucaoCobranca", QStringLiteral("Instrução de Cobrança"), ds,
                                 QStringLiteral("FK_INSTRUCAOCOBRANCA"), QStringLiteral("FININSTRUCAOCOBRANCA"),
                                 QStringLiteral("PK_INSTRUCAOCOBRANCA"), QStringLiteral("DESCRICAO"), 8, kLinha, 360);
    lcEmpDestCPag = Locate(p, "lcEmpDestCPag", QStringLiteral("Empresa Destino Contas a Pagar"), ds,
                           QStringLiteral("FK_EMPDESTCPAG"), QStringLiteral("ALLEMPRESAS"), QStringLiteral("PK_EMPRESAS"),
                           QStringLiteral("NOMEEMPRESA"), 8, 2 * kLinha, 360);
    lcEmpDestCRec = Locate(p, "lcEmpDestCRec", QStringLiteral("Empresa Destino Contas a Receber"), ds,
                           QStringLiteral("FK_EMPDESTCREC"), QStringLiteral("ALLEMPRESAS"), QStringLiteral("PK_EMPRESAS"),
                           QStringLiteral("NOMEEMPRESA"), 376, 2 * kLinha, 370);
    edtContador = Edit(p, "edtContador", QStringLiteral("Contador"), ds, QStringLiteral("CONTADOR"), 8, 3 * kLinha, 360);
    edtCrcContador =
        Edit(p, "edtCrcContador", QStringLiteral("CRC do Contador"), ds, QStringLiteral("CRCCONTADOR"), 376, 3 * kLinha, 130);
    lcUfContador = Locate(p, "lcUfContador", QStringLiteral("UF do Contador"), ds, QStringLiteral("FK_UFCONTADOR"),
                          QStringLiteral("ALLUF"), QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 514, 3 * kLinha, 60);
    edtCPFContador = Edit(p, "edtCPFContador", QStringLiteral("CPF do Contador"), ds, QStringLiteral("CPFCONTADOR"), 8,
                          4 * kLinha, 130);
    edtCPFContador->SetMascara(QStringLiteral("999.999.999-99"));
    edtEmailContador = Edit(p, "edtEmailContador", QStringLiteral("E-mail do Contador"), ds,
                            QStringLiteral("EMAILCONTADOR"), 146, 4 * kLinha, 360);
    // The finance preferences of the session company only.
    lcFinPreferencia->OnEnter = [this](QWidget*) {
        if (m_dm->qEmpresa->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsString().trimmed().isEmpty())
            return;
        TEmpresa* sessao = RunTimeSession()->GetSession()->GetEmpresa();
        const int empresa = sessao && sessao->Active() ? sessao->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
        lcFinPreferencia->SetLocateWhere(QStringLiteral("FK_Empresas = ") + QString::number(empresa));
    };
}

void TManEmpresa::CriaNFSe()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->DsEmpresa;
    QWidget* p = tsNFSe;
    cbCertificado = Combo(p, "cbCertificado", QStringLiteral("Certificado NFS-e"), ds, QStringLiteral("CERTIFICADONFSE"),
                          {}, {}, 8, 0, 400);
    cbAmbiente = Combo(p, "cbAmbiente", QStringLiteral("Ambiente NFS-e"), ds, QStringLiteral("AMBIENTENFSE"),
                       {QStringLiteral("Homologação"), QStringLiteral("Produção")},
                       {QStringLiteral("1"), QStringLiteral("2")}, 416, 0, 140);
    cbTpCertificado = Combo(p, "cbTpCertificado", QStringLiteral("Tipo do Certificado"), ds,
                            QStringLiteral("TPCERTIFICADO"), {QStringLiteral("A1 (arquivo)"), QStringLiteral("A3 (cartão/token)")},
                            {QStringLiteral("0"), QStringLiteral("1")}, 564, 0, 180);
    edtBrasao = Edit(p, "edtBrasao", QStringLiteral("Brasão da Prefeitura"), ds, QStringLiteral("BRASAOPREFEITURA"), 8,
                     kLinha, 500);
    btnBrasao = Botao(p, "btnBrasao", QStringLiteral("..."), 512, kLinha, 30);
    edtCodigoAtividadePrefeitura = Edit(p, "edtCodigoAtividadePrefeitura", QStringLiteral("Código da Atividade na Prefeitura"),
                                        ds, QStringLiteral("CODIGOATIVIDADEPREFEITURA"), 8, 2 * kLinha, 250);
    edtLinkNFSePref = Edit(p, "edtLinkNFSePref", QStringLiteral("Link da NFS-e na Prefeitura (@NF, @CCM, @COD)"), ds,
                           QStringLiteral("LINKNFSEPREF"), 8, 3 * kLinha, 740);
    QObject::connect(btnBrasao, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            const QString arquivo =
                EscolheArquivo(this, QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.gif)"));
            if (!arquivo.isEmpty() && Editando(m_dm->qEmpresa))
                m_dm->qEmpresa->FieldByName(QStringLiteral("BRASAOPREFEITURA"))->SetAsString(arquivo);
        });
    });
}

void TManEmpresa::CarregaCertificados()
{
    const QString atual = cbCertificado->GetField() ? cbCertificado->GetField()->AsString() : QString();
    QStringList nomes = ListaCertificados ? ListaCertificados() : QStringList();
    // A name stored before stays selectable though the store lacks it.
    if (!atual.trimmed().isEmpty() && !nomes.contains(atual))
        nomes.prepend(atual);
    cbCertificado->SetItems(nomes);
    cbCertificado->SetItemsKey(nomes);
    m_certificadosCarregados = true;
}

void TManEmpresa::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(m_dm->qEmpresa);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pgcDados->setCurrentWidget(tsCadastrais);
    HabilitaPaineis(false);
}

void TManEmpresa::FormShow()
{
    TFormPadraoSql::FormShow();
    // The search runs when the screen is first shown.
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManEmpresa::FormDestroy()
{
    tnIESubst->OnAfterManagerRec = nullptr;
    FechaDados();
    TFormPadraoSql::FormDestroy();
}

void TManEmpresa::closeEvent(QCloseEvent* event)
{
    if (PaginaDadosAtual() && !PermiteFechar()) {
        event->ignore();
        return;
    }
    FechaDados();
    TFormPadraoSql::closeEvent(event);
}

void TManEmpresa::FechaDados()
{
    m_dm->qEmpIESubst->Close();
    m_dm->qEmpresa->Close();
    // The data module is the program's: the link made here goes with the screen.
    m_dm->qEmpIESubst->SetMasterTable(nullptr);
    if (m_lookupsAbertos) {
        m_dm->qSelEmpresa->Close();
        m_dm->qAtividade->Close();
        m_lookupsAbertos = false;
    }
}

void TManEmpresa::HabilitaPaineis(bool habilita)
{
    for (QWidget* pagina : {tsCadastrais, tsAdicionais, tsConfiguracoes, tsNFSe}) {
        for (QWidget* filho : pagina->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (filho != tnIESubst && filho != grdIESubst && filho != pnlIESubst)
                filho->setEnabled(habilita);
        }
    }
}

void TManEmpresa::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        m_dm->qEmpIESubst->Close();
        m_dm->qEmpresa->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
        return;
    }
    bool ok = false;
    const qint64 chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_EMPRESAS")).trimmed().toLongLong(&ok);
    TKxDataSet* empresa = m_dm->qEmpresa;
    TKxDataSet* subst = m_dm->qEmpIESubst;
    subst->Close();
    empresa->Close();
    // The substitute registrations are written with the company, in its transaction.
    subst->SetMasterTable(empresa);
    empresa->SetParamByName(QStringLiteral("PK_EMPRESAS"), ok ? chave : -1);
    subst->SetParamByName(QStringLiteral("PK_EMPRESAS"), ok ? chave : -1);
    empresa->Open();
    subst->Open();
    if (!m_lookupsAbertos) {
        m_dm->qSelEmpresa->Open();
        m_dm->qAtividade->Open();
        if (DmFin() && DmFin()->qSelFinInstrucaoCobranca && !DmFin()->qSelFinInstrucaoCobranca->Active())
            DmFin()->qSelFinInstrucaoCobranca->Open();
        m_lookupsAbertos = true;
    }
    pgcDados->setCurrentWidget(tsCadastrais);
    TipoPessoaMudou();
    AjustaSimples();
    HabilitaPaineis(false);
    pnlIESubst->setEnabled(false);
}

bool TManEmpresa::KxPageControlChanging()
{
    if (!TFormPadraoSql::KxPageControlChanging())
        return false;
    return !PaginaDadosAtual() || PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManEmpresa::TipoPessoaMudou()
{
    const bool juridica = Juridica();
    edtCNPJ->SetMascara(juridica ? QStringLiteral("99.999.999/9999-99") : QStringLiteral("999.999.999-99"));
    edtCNPJ->SetCaption(juridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
}

void TManEmpresa::MunicipioSai()
{
    TKxDataSet* empresa = m_dm->qEmpresa;
    if (!mancliforcontroles::Editando(empresa))
        return;
    TKxField* municipio = empresa->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull())
        return;
    const QVariant uf = TSqlComando{QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK_MUNICIPIO"),
                                    {{QStringLiteral("PK_MUNICIPIO"), municipio->AsLargeInt()}}}
                            .PrimeiroValor();
    if (!uf.isNull() && !uf.toString().trimmed().isEmpty())
        empresa->FieldByName(QStringLiteral("FK_UF"))->SetAsString(uf.toString().trimmed());
}

bool TManEmpresa::UtilizaCepOnLine() const
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* preferencia =
        empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetPrefComercial() : nullptr;
    return preferencia && preferencia->Active() && !preferencia->IsEmpty()
        && preferencia->GetFieldAsBoolean(TPrefComercial::UtilizaCepOnLine);
}

void TManEmpresa::ConsultaCep()
{
    TKxDataSet* empresa = m_dm->qEmpresa;
    if (!mancliforcontroles::Editando(empresa))
        return;
    const QString cep = OnlyDigits(empresa->FieldByName(QStringLiteral("CEP"))->AsString());
    if (cep.isEmpty() || !UtilizaCepOnLine())
        return;
    TGetCepWsHandle consulta;
    consulta.Consulta(cep);
    if (!consulta.Logradouro().trimmed().isEmpty()
        && empresa->FieldByName(QStringLiteral("ENDERECO"))->AsString().trimmed().isEmpty()) {
        empresa->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(consulta.Logradouro());
        empresa->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(consulta.Bairro());
        if (consulta.Bairro().trimmed().isEmpty())
            MensagemCampoEmBranco(QStringLiteral("Bairro"));
    }
    if (consulta.Municipio() != 0)
        empresa->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(consulta.Municipio());
    MunicipioSai();
}

void TManEmpresa::AjustaSimples()
{
    const bool optante = ckOptanteSimples->isChecked();
    edtTetoSimples->setVisible(optante);
    ckMsgSimples->setVisible(optante);
}

void TManEmpresa::ValidaDados(QWidget* sender)
{
    using manempresa::Vazio;
    TKxDataSet* empresa = m_dm->qEmpresa;
    if (!mancliforcontroles::Editando(empresa))
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (sender != nullptr && KxSoPassou(sender))
        return;
    auto campo = [empresa](const char* nome) { return empresa->FieldByName(QString::fromLatin1(nome)); };
    auto recusa = [this](const QString& mensagem, QWidget* pagina, QWidget* foco) {
        Mensagem(mensagem, 0);
        pgcDados->setCurrentWidget(pagina);
        foco->setFocus();
        throw EKxAbort();
    };
    auto roda = [sender](QWidget* dono) { return sender == nullptr || sender == dono; };

    ConsultaCep();
    const bool juridica = Juridica();
    const QString caption = juridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF");
    if (roda(edtCodigo) && Vazio(campo("PK_EMPRESAS")))
        recusa(QStringLiteral("O Código da Empresa deve ser definido!"), tsCadastrais, edtCodigo);
    if (roda(edtNome) && Vazio(campo("NOMEEMPRESA")))
        recusa(QStringLiteral("O Nome da Empresa deve ser definido!"), tsCadastrais, edtNome);
    if (sender == nullptr && Vazio(campo("FK_MUNICIPIO")))
        recusa(QStringLiteral("O Município deve ser preenchido!"), tsCadastrais, lcMunicipio);
    if (roda(lcUF) && Vazio(campo("FK_UF"))) {
        MensagemCampoEmBranco(QStringLiteral("UF"));
        pgcDados->setCurrentWidget(tsCadastrais);
        lcMunicipio->setFocus();
        throw EKxAbort();
    }
    if (sender == nullptr) {
        if (Vazio(campo("FK_MUNICIPIO")))
            recusa(QStringLiteral("Para validar a Inscrição Estadual,\ré necessário informar o Estado!"), tsCadastrais,
                   lcMunicipio);
        {
            const QString ie = campo("IE")->AsString().trimmed();
            if (!ie.isEmpty() && ie.at(0).isDigit()
                && !ValidaInscricaoEstadual(campo("FK_UF")->AsString().trimmed(), ie)) {
                Mensagem(QStringLiteral("A Inscrição Estadual está Inválida!"), 0);
                if (Pergunta(QStringLiteral("Deseja prosseguir assim mesmo ?")) != IDYES) {
                    pgcDados->setCurrentWidget(tsCadastrais);
                    edtIE->setFocus();
                    throw EKxAbort();
                }
            }
        }
        if (Vazio(campo("TIPOPESSOA")))
            recusa(QStringLiteral("Informe o tipo de pessoa !"), tsCadastrais, cbTipoPessoa);
        {
            const QString cnpj = campo("CNPJ")->AsString().trimmed();
            if (cnpj.isEmpty())
                recusa(caption + QStringLiteral(" deve ser preenchido!"), tsCadastrais, edtCNPJ);
            if (!ValidaCPFCNPJ(cnpj, juridica ? QStringLiteral("J") : QStringLiteral("F")))
                recusa(caption + QStringLiteral(" não esta correto."), tsCadastrais, edtCNPJ);
            const QString outra = TEmpresaHandle::EmpresaComMesmoCNPJ(cnpj, campo("PK_EMPRESAS")->AsLargeInt());
            if (!outra.isEmpty())
                recusa(caption + QStringLiteral(" já está sendo utilizado pela Empresa ") + outra + QStringLiteral("."),
                       tsCadastrais, edtCNPJ);
        }
    }
    if (roda(edtDataAbertura) && campo("DATAABERTURA")->IsNull())
        recusa(QStringLiteral("O campo Data Abertura deve ser preenchido!"), tsAdicionais, edtDataAbertura);
    if (roda(edtDtInicio)) {
        if (campo("DTINICIOATIVIDADE")->IsNull())
            recusa(QStringLiteral("A Data de Início de Atividade deve ser preenchida!"), tsAdicionais, edtDtInicio);
        if (!campo("DATAABERTURA")->IsNull()
            && campo("DTINICIOATIVIDADE")->AsDateTime().date() < campo("DATAABERTURA")->AsDateTime().date())
            recusa(QStringLiteral("A Data de Início de Atividade não pode ser\rmenor que a Data de Abertura da Empresa!"),
                   tsAdicionais, edtDtInicio);
    }
    if (roda(edtDtTermino) && !campo("DTTERMINOATIVIDADE")->IsNull() && !campo("DTINICIOATIVIDADE")->IsNull()
        && campo("DTTERMINOATIVIDADE")->AsDateTime().date() < campo("DTINICIOATIVIDADE")->AsDateTime().date())
        recusa(QStringLiteral("A Data de Termino da Atividade não pode ser\rmenor que a Data de Inicio da Atividade da "
                              "Empresa!"),
               tsAdicionais, edtDtTermino);
    if (sender != nullptr)
        return;
    if (Vazio(campo("FK_ATIVIDADEEMPRESA")) || campo("FK_ATIVIDADEEMPRESA")->AsLargeInt() == 0)
        recusa(QStringLiteral("O campo 'Código da Atividade da Empresa' deve ser preenchido!"), tsAdicionais,
               lcAtividade);
    if (Vazio(campo("FK_PREFERENCIA")) || campo("FK_PREFERENCIA")->AsString().trimmed() == QLatin1String("0"))
        recusa(QStringLiteral("Preferencias Comercias não pode estar em branco !!!"), tsConfiguracoes, lcPreferencia);
    {
        const QString logotipo = campo("LOGOTIPO")->AsString().trimmed();
        if (!logotipo.isEmpty() && !logotipo.endsWith(QLatin1String(".bmp")))
            recusa(QStringLiteral("Caminho e Arquivo do Logotipo informados incorretamente!!!"), tsAdicionais,
                   edtLogotipo);
    }
    if (campo("OPTANTESIMPLES")->AsString().trimmed() == QLatin1String("1")
        && (campo("TETOSIMPLES")->IsNull() || campo("TETOSIMPLES")->AsFloat() == 0.0)) {
        AjustaSimples();
        recusa(QStringLiteral("Empresa Optante pelo Simples, Informe o valor do Teto para o Estado."), tsAdicionais,
               edtTetoSimples);
    }
}

void TManEmpresa::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaPaineis(true);
        KxPageControl->setCurrentWidget(KxPagDados);
        break;
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Ao excluir um registro do Arquivo de Empresas\rvocê excluirá todos os cadastros "
                                       "relacionados\ra esse registro.\r\rVocê deseja realmente excluir esse Registro?"))
            == IDYES;
        break;
    case kxNavGravar:
        try {
            ValidaDados(nullptr);
        } catch (const EKxAbort&) {
            trap = false;
            return;
        }
        {
            // The substitute registrations follow the company's code.
            TKxDataSet* subst = m_dm->qEmpIESubst;
            if (mancliforcontroles::Editando(subst))
                subst->Post();
            const QVariant codigo = m_dm->qEmpresa->FieldByName(QStringLiteral("PK_EMPRESAS"))->Value();
            for (subst->First(); !subst->Eof(); subst->Next()) {
                if (subst->FieldByName(QStringLiteral("FK_EMPRESA"))->Value() != codigo) {
                    subst->Edit();
                    subst->FieldByName(QStringLiteral("FK_EMPRESA"))->SetValue(codigo);
                    subst->Post();
                }
            }
        }
        break;
    default:
        break;
    }
}

void TManEmpresa::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    const bool nova = operation == kxNavNovo;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar: {
        // An existing company keeps its key, name, CNPJ, short name and state,
        // once its identity is set: the shipped company, still without a CNPJ,
        // takes them on its first edit.
        const bool semIdentidade =
            !nova && m_dm->qEmpresa->FieldByName(QStringLiteral("CNPJ"))->AsString().trimmed().isEmpty();
        edtCodigo->setEnabled(nova);
        for (QWidget* controle : {static_cast<QWidget*>(edtNome), static_cast<QWidget*>(edtCNPJ),
                                  static_cast<QWidget*>(edtNomeReduzido), static_cast<QWidget*>(lcUF)})
            controle->setEnabled(nova || semIdentidade);
        pgcDados->setCurrentWidget(tsCadastrais);
        if (nova)
            edtCodigo->setFocus();
        else if (semIdentidade)
            edtNome->setFocus();
        return;
    }
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* conexao = TKxConnection::GetDefault();
            if (conexao->InTransaction())
                conexao->Commit();
            if (operation == kxNavGravar)
                Exporta();
        }
        break;
    default:
        break;
    }
    edtCodigo->setEnabled(true);
    HabilitaPaineis(false);
    pnlIESubst->setEnabled(false);
}

void TManEmpresa::Exporta()
{
    if (!TManProdutoRegras::Exporta)
        return;
    TKxDataSet* empresa = m_dm->qEmpresa;
    if (!empresa->Active() || empresa->IsEmpty())
        return;
    TManProdutoRegras::Exporta(QStringLiteral("Empresa"), {QStringLiteral("Codigo"), QStringLiteral("Empresa")},
                               {empresa->FieldByName(QStringLiteral("PK_EMPRESAS"))->AsString(),
                                empresa->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString()},
                               60);
}
