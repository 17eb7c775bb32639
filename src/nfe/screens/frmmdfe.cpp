#include "frmmdfe.h"

#include "framdfeitem.h"
#include "framdfepercurso.h"
#include "nfeentrada.h"

#include "certificadoa1.h"
#include "damdfe.h"
#include "mdfe_uf_perc.h"
#include "mdfehandle.h"
#include "mdfeitem.h"
#include "mdfetransp.h"
#include "nfeconfiguracao.h"
#include "repositoriocertificados.h"

#include "empresa.h"
#include "dm.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdatasource.h"
#include "kxdbcombobox.h"
#include "kxdbedit.h"
#include "kxdbmemo.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "lookupform.h"
#include "runtimesession.h"
#include "session.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<void(TCertificadoA1&)> TFrmMDFe::AbreCertificado = [](TCertificadoA1& certificado) {
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia));
    if (nfe.SerialCert.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Nenhum certificado digital foi escolhido para o MDF-e nas configurações."));
    TRepositorioCertificados().Abre(nfe.SerialCert.trimmed(), certificado);
};

std::function<bool(QWidget*, QString*)> TFrmMDFe::PedeMotivo = [](QWidget* parent, QString* motivo) {
    bool ok = false;
    *motivo = QInputDialog::getText(parent, QStringLiteral("Cancelamento de MDF-e"),
                                    QStringLiteral("Informe o motivo do Cancelamento"), QLineEdit::Normal, QString(), &ok);
    return ok;
};

std::function<void(QWidget*, const QByteArray&, int)> TFrmMDFe::MostraDamdfe = [](QWidget* parent,
                                                                                 const QByteArray& xml, int status) {
    const TDamdfe damdfe(xml, status == TMdfeTransp::StatusCancelado, status == TMdfeTransp::StatusEncerrado);
    QPrinter impressora(QPrinter::HighResolution);
    QPrintPreviewDialog previa(&impressora, parent);
    previa.setWindowTitle(QStringLiteral("DAMDFE"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&damdfe](QPrinter* destino) { damdfe.Imprime(destino); });
    previa.exec();
};

namespace frmmdfe {

template <class T>
T* Campo(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = new T(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetCaption(rotulo);
    c->SetDataSource(ds);
    c->SetDataField(coluna);
    return c;
}

TKxLocateCode* Uf(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna)
{
    auto* c = Campo<TKxLocateCode>(pai, ds, nome, rotulo, coluna);
    c->LocateTable = QStringLiteral("ALLUF");
    c->SetLocateKeyField(QStringLiteral("PK_UF"));
    c->SetLocateSearchFields(QStringLiteral("ESTADO"));
    c->SetLocateDisplayField(QStringLiteral("ESTADO"));
    return c;
}

TKxDBComboBox* Combo(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& coluna,
                     const QStringList& itens)
{
    auto* c = Campo<TKxDBComboBox>(pai, ds, nome, rotulo, coluna);
    QStringList chaves;
    for (const QString& item : itens)
        chaves << item.section(QLatin1Char(' '), 0, 0);
    c->SetItems(itens);
    c->SetItemsKey(chaves);
    return c;
}

} // namespace frmmdfe

TFrmMDFe::TFrmMDFe(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_mdfe(new TMdfeTransp(this)), m_handle(new TMDFeHandle)
{
    using namespace frmmdfe;
    setObjectName(QStringLiteral("FrmMDFe"));
    setWindowTitle(QStringLiteral("MDF-e"));
    // A left join: a manifest whose last answer has no description still shows, with its code.
    LookUpForm->SetSQL({QStringLiteral(
        "Select m.pk_mdfe as \"Código\", m.fk_serie as \"Série\", m.numero as \"Número\", m.datahoraemis as \"Data\", "
        "coalesce(e.DESCRICAO, cast(m.STATUS as varchar(11))) as \"Status\", m.Veic_Placa as Placa From MDFe m "
        "Left Join MDFeStatus e on (e.PK_MDFESTATUS = m.STATUS) Where m.fk_empresa = :EMPRESA")});
    LookUpForm->ReturnFromField = QStringLiteral("Código");
    LookUpForm->AutoExec = true;
    TKxSearchParam& empresa = LookUpForm->Parameters().ParamByName(QStringLiteral("EMPRESA"));
    empresa.DataType = ftInteger;
    empresa.Value = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsLargeInt(TEmpresa::PK_Empresas);

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(2, 2, 2, 2);
    pcDados = new QTabWidget(KxPagDados);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    pagina->addWidget(pcDados);

    // "Dados do MDF-e"
    pnlVeiculo = new QWidget;
    pnlVeiculo->setObjectName(QStringLiteral("tsDadosMDFe"));
    pcDados->addTab(pnlVeiculo, QStringLiteral("Dados do MDF-e"));
    auto* dados = new QGridLayout(pnlVeiculo);
    auto* gbVeiculo = new QGroupBox(QStringLiteral("Dados do Veiculo"), pnlVeiculo);
    auto* veiculo = new QGridLayout(gbVeiculo);
    RNTCR = Campo<TKxDBEdit>(gbVeiculo, DS, "RNTCR", QStringLiteral("RNTCR"), QStringLiteral("RNTCR"));
    CIOT = Campo<TKxDBEdit>(gbVeiculo, DS, "CIOT", QStringLiteral("CIOT"), QStringLiteral("CIOT"));
    Veic_Cod = Campo<TKxDBEdit>(gbVeiculo, DS, "Veic_Cod", QStringLiteral("Código do Veiculo"), QStringLiteral("VEIC_COD"));
    Veic_Tp_Carroc = Combo(gbVeiculo, DS, "Veic_Tp_Carroc", QStringLiteral("Tipo Carroceria"),
                           QStringLiteral("VEIC_TP_CARROC"),
                           {QStringLiteral("00 - Não aplicável"), QStringLiteral("01 - Aberta"),
                            QStringLiteral("02 - Fechada/Baú"), QStringLiteral("03 - Granelera"),
                            QStringLiteral("04 - Porta Container"), QStringLiteral("05 - Sider")});
    Veic_Placa = Campo<TKxDBEdit>(gbVeiculo, DS, "Veic_Placa", QStringLiteral("Placa"), QStringLiteral("VEIC_PLACA"));
    Veic_UF = Uf(gbVeiculo, DS, "Veic_UF", QStringLiteral("UF"), QStringLiteral("VEIC_UF"));
    Veic_Capac_Kg = Campo<TKxDBEdit>(gbVeiculo, DS, "Veic_Capac_Kg", QStringLiteral("Capacidade - KG"),
                                     QStringLiteral("VEIC_CAPAC_KG"));
    Veic_Capac_M3 = Campo<TKxDBEdit>(gbVeiculo, DS, "Veic_Capac_M3", QStringLiteral("Capacidade - M³"),
                                     QStringLiteral("VEIC_CAPAC_M3"));
    Veic_Tara_Kg = Campo<TKxDBEdit>(gbVeiculo, DS, "Veic_Tara_Kg", QStringLiteral("Tara - KG"),
                                    QStringLiteral("VEIC_TARA_KG"));
    Veic_Tipo = Combo(gbVeiculo, DS, "Veic_Tipo", QStringLiteral("Tipo Veículo"), QStringLiteral("VEIC_TIPO"),
                      {QStringLiteral("01 - Truck"), QStringLiteral("02 - Toco"), QStringLiteral("03 - Cavalo Mecânico"),
                       QStringLiteral("04 - VAN"), QStringLiteral("05 - Utilitário"), QStringLiteral("06 - Outros")});
    veiculo->addWidget(RNTCR, 0, 0);
    veiculo->addWidget(CIOT, 0, 1);
    veiculo->addWidget(Veic_Cod, 0, 2);
    veiculo->addWidget(Veic_Tp_Carroc, 0, 3);
    veiculo->addWidget(Veic_Placa, 1, 0);
    veiculo->addWidget(Veic_UF, 1, 1);
    veiculo->addWidget(Veic_Tipo, 1, 2, 1, 2);
    veiculo->addWidget(Veic_Capac_Kg, 2, 0);
    veiculo->addWidget(Veic_Capac_M3, 2, 1);
    veiculo->addWidget(Veic_Tara_Kg, 2, 2);
    dados->addWidget(gbVeiculo, 0, 0, 1, 2);

    auto* gbCondutor = new QGroupBox(QStringLiteral("Condutor"), pnlVeiculo);
    auto* condutor = new QHBoxLayout(gbCondutor);
    Nome_Condutor = Campo<TKxDBEdit>(gbCondutor, DS, "Nome_Condutor", QStringLiteral("Nome"),
                                     QStringLiteral("NOME_CONDUTOR"));
    Cpf_Condutor = Campo<TKxDBEdit>(gbCondutor, DS, "Cpf_Condutor", QStringLiteral("CPF"), QStringLiteral("CPF_CONDUTOR"));
    Cpf_Condutor->ApplyEditMask(QStringLiteral("000\\.000\\.000\\-00;0;_"));
    condutor->addWidget(Nome_Condutor, 2);
    condutor->addWidget(Cpf_Condutor, 1);
    dados->addWidget(gbCondutor, 1, 0, 1, 2);

    auto* gbMdfe = new QGroupBox(QStringLiteral("MDF-E"), pnlVeiculo);
    auto* mdfe = new QGridLayout(gbMdfe);
    FK_SERIE = Campo<TKxLocateCode>(gbMdfe, DS, "FK_SERIE", QStringLiteral("Série"), QStringLiteral("FK_SERIE"));
    FK_SERIE->LocateTable = QStringLiteral("FATSERIENOTA");
    FK_SERIE->SetLocateKeyField(QStringLiteral("PK_SERIENOTA"));
    FK_SERIE->SetLocateSearchFields(QStringLiteral("SERIE"));
    FK_SERIE->SetLocateDisplayField(QStringLiteral("SERIE"));
    FK_SERIE->SetLocateWhere(QStringLiteral("MODELODOCTO = '58'"));
    Numero = Campo<TKxDBEdit>(gbMdfe, DS, "Numero", QStringLiteral("Número Nota"), QStringLiteral("NUMERO"));
    Pk_MDFe = Campo<TKxDBEdit>(gbMdfe, DS, "Pk_MDFe", QStringLiteral("Código"), QStringLiteral("PK_MDFE"));
    DataHoraEmis = Campo<TKxDBEdit>(gbMdfe, DS, "DataHoraEmis", QStringLiteral("Data Emissão"),
                                    QStringLiteral("DATAHORAEMIS"));
    for (TKxDBEdit* e : {Numero, Pk_MDFe, DataHoraEmis})
        e->SetReadOnly(true);
    FK_UF_INI = Uf(gbMdfe, DS, "FK_UF_INI", QStringLiteral("UF Carga"), QStringLiteral("FK_UF_INI"));
    FK_UF_FIN = Uf(gbMdfe, DS, "FK_UF_FIN", QStringLiteral("UF Descagar"), QStringLiteral("FK_UF_FIN"));
    Status = Campo<TKxLocateCode>(gbMdfe, DS, "Status", QStringLiteral("Status"), QStringLiteral("STATUS"));
    Status->LocateTable = QStringLiteral("MDFESTATUS");
    Status->SetLocateKeyField(QStringLiteral("PK_MDFESTATUS"));
    Status->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    Status->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    Status->SetReadOnly(true);
    mdfe->addWidget(FK_SERIE, 0, 0);
    mdfe->addWidget(Numero, 0, 1);
    mdfe->addWidget(Pk_MDFe, 0, 2);
    mdfe->addWidget(DataHoraEmis, 0, 3);
    mdfe->addWidget(FK_UF_INI, 1, 0);
    mdfe->addWidget(FK_UF_FIN, 1, 1);
    mdfe->addWidget(Status, 1, 2, 1, 2);
    dados->addWidget(gbMdfe, 2, 0, 1, 2);

    auto* gbPercurso = new QGroupBox(QStringLiteral("UF's de Percurso (Caso Exista)"), pnlVeiculo);
    auto* percurso = new QVBoxLayout(gbPercurso);
    fraPercurso = new TFraMDFePercurso(gbPercurso);
    percurso->addWidget(fraPercurso);
    dados->addWidget(gbPercurso, 3, 0);

    auto* gbSeguro = new QGroupBox(QStringLiteral("Seguro"), pnlVeiculo);
    auto* seguro = new QGridLayout(gbSeguro);
    RespSeguro = Combo(gbSeguro, DS, "RespSeguro", QStringLiteral("Resp. pelo Seguro"), QStringLiteral("RESPSEGURO"),
                       {QStringLiteral("1 - Emitente"), QStringLiteral("2 - Tomador de Serviço")});
    Seguradora = Campo<TKxDBEdit>(gbSeguro, DS, "Seguradora", QStringLiteral("Seguradora"), QStringLiteral("SEGURADORA"));
    CnpjSeg = Campo<TKxDBEdit>(gbSeguro, DS, "CnpjSeg", QStringLiteral("CNPJ"), QStringLiteral("CNPJSEG"));
    CpfCnpj = Campo<TKxDBEdit>(gbSeguro, DS, "CpfCnpj", QStringLiteral("CNPJ"), QStringLiteral("CPFCNPJ"));
    for (TKxDBEdit* e : {CnpjSeg, CpfCnpj})
        e->ApplyEditMask(QStringLiteral("00\\.000\\.000\\/0000\\-00;0;_"));
    Apolice = Campo<TKxDBEdit>(gbSeguro, DS, "Apolice", QStringLiteral("Num. Apolice"), QStringLiteral("APOLICE"));
    SegAverbacao = Campo<TKxDBEdit>(gbSeguro, DS, "SegAverbacao", QStringLiteral("Num. Averbação"),
                                    QStringLiteral("SEGAVERBACAO"));
    seguro->addWidget(RespSeguro, 0, 0);
    seguro->addWidget(CpfCnpj, 0, 1);
    seguro->addWidget(Seguradora, 1, 0);
    seguro->addWidget(CnpjSeg, 1, 1);
    seguro->addWidget(Apolice, 2, 0);
    seguro->addWidget(SegAverbacao, 2, 1);
    dados->addWidget(gbSeguro, 3, 1);

    // "Dados dos Documentos"
    pnlDocumentos = new QWidget;
    pnlDocumentos->setObjectName(QStringLiteral("tsDocumentos"));
    pcDados->addTab(pnlDocumentos, QStringLiteral("Dados dos Documentos"));
    auto* documentos = new QVBoxLayout(pnlDocumentos);
    auto* gbNotas = new QGroupBox(QStringLiteral("NF-e's relacionadas"), pnlDocumentos);
    auto* notas = new QVBoxLayout(gbNotas);
    fraItens = new TFraMDFeItem(gbNotas);
    notas->addWidget(fraItens);
    documentos->addWidget(gbNotas, 2);
    Obs = Campo<TKxDBMemo>(pnlDocumentos, DS, "Obs", QStringLiteral("Observação"), QStringLiteral("OBS"));
    documentos->addWidget(Obs, 1);

    // "Operações"
    auto* operacoes = new QWidget;
    operacoes->setObjectName(QStringLiteral("tsOperacoes"));
    pcDados->addTab(operacoes, QStringLiteral("Operações"));
    auto* ops = new QGridLayout(operacoes);
    auto* botoes = new QHBoxLayout;
    const auto botao = [operacoes, botoes](const char* nome, const QString& rotulo) {
        auto* b = new QPushButton(rotulo, operacoes);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    BtnEnviar = botao("BtnEnviar", QStringLiteral("Enviar MDF-e"));
    BtnConsultar = botao("BtnConsultar", QStringLiteral("Consultar"));
    BtnCancelar = botao("BtnCancelar", QStringLiteral("Cancelar MDF-e"));
    BtnEncerrar = botao("BtnEncerrar", QStringLiteral("Encerrar MDF-e"));
    btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir"));
    BtnLoadXML = botao("BtnLoadXML", QStringLiteral("Carregar XML"));
    botoes->addStretch(1);
    ops->addLayout(botoes, 0, 0, 1, 4);
    const auto leitura = [this, operacoes](const char* nome, const QString& rotulo, const QString& coluna) {
        auto* e = Campo<TKxDBEdit>(operacoes, DS, nome, rotulo, coluna);
        e->SetReadOnly(true);
        return e;
    };
    ops->addWidget(leitura("edStatusOp", QStringLiteral("Status"), QStringLiteral("STATUS")), 1, 0);
    ops->addWidget(leitura("edProtocolo", QStringLiteral("Protocolo"), QStringLiteral("PROTOCOLO")), 1, 1);
    ops->addWidget(leitura("edRecibo", QStringLiteral("Recibo"), QStringLiteral("RECIBO")), 1, 2);
    ops->addWidget(leitura("edChave", QStringLiteral("Chave MDF-e"), QStringLiteral("CHAVEMDFE")), 1, 3);
    mmLog = new QPlainTextEdit(operacoes);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    ops->addWidget(mmLog, 2, 0, 1, 4);
    ops->setRowStretch(2, 1);

    const auto liga = [this](QPushButton* b, void (TFrmMDFe::*metodo)()) {
        connect(b, &QPushButton::clicked, this, [this, metodo] {
            KxProtege([&] {
                (this->*metodo)();
            });
        });
    };
    liga(BtnEnviar, &TFrmMDFe::BtnEnviarClick);
    liga(BtnConsultar, &TFrmMDFe::BtnConsultarClick);
    liga(BtnCancelar, &TFrmMDFe::BtnCancelarClick);
    liga(BtnEncerrar, &TFrmMDFe::BtnEncerrarClick);
    liga(btnImprimir, &TFrmMDFe::btnImprimirClick);
    liga(BtnLoadXML, &TFrmMDFe::BtnLoadXMLClick);
    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    DSStateChange();
}

TFrmMDFe::~TFrmMDFe()
{
    DS->OnStateChange = nullptr;
    delete m_handle;
}

void TFrmMDFe::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_mdfe);
    fraPercurso->SetBusiness(m_mdfe->GetPercurso(), m_mdfe->GetInternalDataSet());
    fraItens->SetBusiness(m_mdfe->GetItens(), m_mdfe->GetInternalDataSet());
    m_handle->SetMDFe(m_mdfe);
}

void TFrmMDFe::FormShow()
{
    if (PrimeiraExibicao())
        RecebeMDFe();
    TfrmPadraoBusiness::FormShow();
}

void TFrmMDFe::KxPagDadosShow()
{
    // A manifest handed over stays as it came: there is no chosen key to load.
    if (m_recebido)
        TFormPadraoSql::KxPagDadosShow();
    else
        TfrmPadraoBusiness::KxPagDadosShow();
    mmLog->clear();
    pcDados->setCurrentIndex(0);
}

// A manifest handed over by the note screen through the opening action.
void TFrmMDFe::RecebeMDFe()
{
    auto* recebido = Acao() ? qobject_cast<TMdfeTransp*>(Acao()->data().value<QObject*>()) : nullptr;
    if (!recebido)
        return;
    m_recebido = true;
    LookUpForm->ValorSelecionado.clear();
    SetDireitos(QStringLiteral("00110"));
    KxPageControl->setTabVisible(KxPageControl->indexOf(KxPagPesquisa), false);
    SetCaption(QStringLiteral("MDF-e gerado a partir de NOTA..."));
    // The screen works on the object it was given, unsaved as it came, and keeps it.
    recebido->setParent(this);
    m_mdfe = recebido;
    SetBusiness(m_mdfe);
    fraPercurso->SetBusiness(m_mdfe->GetPercurso(), m_mdfe->GetInternalDataSet());
    fraItens->SetBusiness(m_mdfe->GetItens(), m_mdfe->GetInternalDataSet());
    m_handle->SetMDFe(m_mdfe);
    PKAtual = m_mdfe->PKValue();
    SetPaginaAtiva(1);
    DSStateChange();
    KxShowMessage(QStringLiteral("Verifique e complemente os dados da MDF-e."));
    FK_SERIE->setFocus();
    Acao()->setData(QVariant());
}

void TFrmMDFe::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    for (QWidget* w : findChildren<QGroupBox*>())
        if (!w->isAncestorOf(fraPercurso) && !w->isAncestorOf(fraItens))
            w->setEnabled(editando);
    Obs->setEnabled(editando);
}

void TFrmMDFe::PreparaHandle(TCertificadoA1& certificado)
{
    if (DS->State() == dsEdit || DS->State() == dsInsert)
        throw EKxError(QStringLiteral("-Grave o MDF-e antes."));
    if (!m_mdfe->Active() || m_mdfe->IsEmpty())
        throw EKxError(QStringLiteral("-Nenhum MDF-e selecionado."));
    AbreCertificado(certificado);
    m_handle->SetCertificado(&certificado);
    m_handle->SetConfiguracao(TNfeTelasSefaz::Configuracao());
}

void TFrmMDFe::Opera(const std::function<QString()>& operacao)
{
    TCertificadoA1 certificado;
    PreparaHandle(certificado);
    QString texto;
    try {
        texto = operacao();
    } catch (...) {
        m_handle->SetCertificado(nullptr);
        throw;
    }
    m_handle->SetCertificado(nullptr);
    mmLog->setPlainText(texto);
    PKAtual = m_mdfe->PKValue();
    LookUpForm->RefreshSearch();
}

void TFrmMDFe::BtnEnviarClick()
{
    Opera([this] { return m_handle->EnviarMDFe(); });
}

void TFrmMDFe::BtnConsultarClick()
{
    Opera([this] { return m_handle->ConsultarMDFe(); });
}

void TFrmMDFe::BtnCancelarClick()
{
    QString motivo;
    if (!PedeMotivo(this, &motivo))
        return;
    Opera([this, motivo] { return m_handle->CancelarMDFe(motivo); });
}

void TFrmMDFe::BtnEncerrarClick()
{
    Opera([this] { return m_handle->EncerrarMDFe(); });
}

void TFrmMDFe::BtnLoadXMLClick()
{
    mmLog->setPlainText(TMDFeHandle::FormatarXML(m_mdfe->GetFieldAsString(TMdfeTransp::Xml)));
}

void TFrmMDFe::btnImprimirClick()
{
    const QByteArray xml = m_mdfe->GetFieldAsString(TMdfeTransp::Xml).toUtf8();
    if (xml.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-O MDF-e ainda não foi enviado."));
    MostraDamdfe(this, xml, m_mdfe->GetFieldAsInteger(TMdfeTransp::Status));
}

void ExecutaMDFeNota(qint64 pkNota)
{
    TDM* dm = DM();
    QAction* acao = dm ? dm->FindAction(QStringLiteral("actMDFe")) : nullptr;
    if (!acao)
        throw EKxError(QStringLiteral("-A tela de MDF-e não está disponível."));
    QPointer<TMdfeTransp> mdfe = TMDFeHandle::GerarDaNota(pkNota);
    mdfe->setProperty("Parametro", 2);
    const QVariant tag = acao->data();
    const QString dica = acao->toolTip();
    acao->setData(QVariant::fromValue(static_cast<QObject*>(mdfe.data())));
    acao->setToolTip(QStringLiteral("MODAL"));
    try {
        acao->trigger();
    } catch (...) {
        acao->setData(tag);
        acao->setToolTip(dica);
        if (mdfe && !mdfe->parent())
            delete mdfe.data();
        throw;
    }
    acao->setData(tag);
    acao->setToolTip(dica);
    // The screen that took it owns it; one that never opened left it here.
    if (mdfe && !mdfe->parent())
        delete mdfe.data();
}
