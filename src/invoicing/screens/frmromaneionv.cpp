#include "frmromaneionv.h"

#include "fraromaneionotas.h"

#include "romaneio.h"
#include "romaneiodao.h"
#include "romaneiohandle.h"
#include "romaneiopedidonota.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TKxDBEdit* Edit(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QLatin1String(nome));
    edit->SetCaption(rotulo);
    edit->SetDataSource(ds);
    edit->SetDataField(campo);
    return edit;
}

TKxLocateCode* Locate(QWidget* pai, TKxDataSource* ds, const char* nome, const QString& rotulo, const QString& campo,
                      const QString& tabela, const QString& chave, const QString& busca, const QString& mostra)
{
    auto* locate = new TKxLocateCode(pai);
    locate->setObjectName(QLatin1String(nome));
    locate->SetCaption(rotulo);
    locate->LocateTable = tabela;
    locate->SetLocateKeyField(chave);
    locate->SetLocateSearchFields(busca);
    locate->SetLocateDisplayField(mostra);
    locate->SetDataSource(ds);
    locate->SetDataField(campo);
    return locate;
}

// A field the user left as its mask's blanks ("  /  /    ", "  :  ").
bool EmBranco(TKxField* campo)
{
    if (!campo || campo->IsNull())
        return true;
    QString texto = campo->AsString();
    texto.remove(QLatin1Char(':')).remove(QLatin1Char('/')).remove(QLatin1Char('_'));
    return texto.trimmed().isEmpty();
}

}  // namespace

TfrmRomaneioNV::TfrmRomaneioNV(QWidget* parent)
    : TfrmPadraoBusiness(parent), m_romaneio(new TRomaneio(this))
{
    setObjectName(QStringLiteral("frmRomaneioNV"));
    setWindowTitle(QStringLiteral("Romaneios"));
    LookUpForm->AutoExec = true;

    auto* pagina = new QVBoxLayout(KxPagDados);
    pagina->setContentsMargins(0, 0, 0, 0);
    tbsRomaneio = new QTabWidget(KxPagDados);
    tbsRomaneio->setObjectName(QStringLiteral("tbsRomaneio"));
    pagina->addWidget(tbsRomaneio);
    tbsPaginaRomaneio = new QWidget(tbsRomaneio);
    tbsPaginaRomaneio->setObjectName(QStringLiteral("tbsPaginaRomaneio"));
    tbsOperacoes = new QWidget(tbsRomaneio);
    tbsOperacoes->setObjectName(QStringLiteral("tbsOperacoes"));
    tbsRomaneio->addTab(tbsPaginaRomaneio, QStringLiteral("Romaneio"));
    tbsRomaneio->addTab(tbsOperacoes, QString::fromUtf8("Operações"));

    auto* romaneio = new QVBoxLayout(tbsPaginaRomaneio);
    grbedit = new QGroupBox(tbsPaginaRomaneio);
    grbedit->setObjectName(QStringLiteral("grbedit"));
    auto* grade = new QGridLayout(grbedit);
    ldbPk_Romaneio = Edit(grbedit, DS, "ldbPk_Romaneio", QString::fromUtf8("Número"), QStringLiteral("PK_ROMANEIO"));
    ldbPk_Romaneio->setEnabled(false);
    ldbData = Edit(grbedit, DS, "ldbData", QString::fromUtf8("Data Saída"), QStringLiteral("DATA_SAIDA"));
    ldbHora = Edit(grbedit, DS, "ldbHora", QString::fromUtf8("Hora Saída"), QStringLiteral("HORA_SAIDA"));
    ldbHora->ApplyEditMask(QStringLiteral("!90:00;1;_"));
    ldb_TRANSP = Locate(grbedit, DS, "ldb_TRANSP", QStringLiteral("Transportadora"), QStringLiteral("FK_TRANSP"),
                        QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"),
                        QStringLiteral("NOME;NOMERESUMIDO;PK_CLIFOR"), QStringLiteral("NOME"));
    ldb_TRANSP->SetLocateWhere(QStringLiteral("transportadora='1'"));
    ldbMotorista = Edit(grbedit, DS, "ldbMotorista", QStringLiteral("Motorista"), QStringLiteral("MOTORISTA"));
    ldbPlaca = Edit(grbedit, DS, "ldbPlaca", QStringLiteral("Placa"), QStringLiteral("PLACA"));
    ldbEstado = Locate(grbedit, DS, "ldbEstado", QString::fromUtf8("UF do Veículo"), QStringLiteral("FK_UFVEICULO"),
                       QStringLiteral("ALLUF"), QStringLiteral("PK_UF"), QStringLiteral("ESTADO"),
                       QStringLiteral("ESTADO"));
    LabelDBEdit1 = Edit(grbedit, DS, "LabelDBEdit1", QString::fromUtf8("Observação"), QStringLiteral("OBSERVACAO"));
    kxlctcdTipoVeiculo = Locate(grbedit, DS, "kxlctcdTipoVeiculo", QString::fromUtf8("Tipo Veículo"),
                                QStringLiteral("FK_TIPOVEICULO"), QStringLiteral("VEICULOSMARCA"),
                                QStringLiteral("PK_MARCA"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    UFFK_RegiaoOrigem = Locate(grbedit, DS, "UFFK_RegiaoOrigem", QString::fromUtf8("Região ORIGEM"),
                               QStringLiteral("FK_REGIAOORIGEM"), QStringLiteral("FATREGIAO"),
                               QStringLiteral("PK_REGIAO"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    UFFK_RegiaoDestino = Locate(grbedit, DS, "UFFK_RegiaoDestino", QString::fromUtf8("Região DESTINO"),
                                QStringLiteral("FK_REGIAODESTINO"), QStringLiteral("FATREGIAO"),
                                QStringLiteral("PK_REGIAO"), QStringLiteral("DESCRICAO"), QStringLiteral("DESCRICAO"));
    caracVolumes = Edit(grbedit, DS, "caracVolumes", QStringLiteral("Volumes"), QStringLiteral("VOLUMES"));
    FK_UNIDADEFISICA = Locate(grbedit, DS, "FK_UNIDADEFISICA", QStringLiteral("Unidade"),
                              QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FATUNIDADEFISICA"),
                              QStringLiteral("PK_UNIDADEFISICA"), QStringLiteral("DESCRICAO"),
                              QStringLiteral("DESCRICAO"));
    grade->addWidget(ldbPk_Romaneio, 0, 0);
    grade->addWidget(ldbData, 0, 1);
    grade->addWidget(ldbHora, 0, 2);
    grade->addWidget(ldb_TRANSP, 1, 0, 1, 3);
    grade->addWidget(kxlctcdTipoVeiculo, 2, 0, 1, 3);
    grade->addWidget(UFFK_RegiaoOrigem, 3, 0, 1, 3);
    grade->addWidget(UFFK_RegiaoDestino, 4, 0, 1, 3);
    grade->addWidget(caracVolumes, 5, 0);
    grade->addWidget(FK_UNIDADEFISICA, 5, 1, 1, 2);
    grade->addWidget(ldbMotorista, 6, 0, 1, 2);
    grade->addWidget(ldbPlaca, 6, 2);
    grade->addWidget(ldbEstado, 7, 0, 1, 3);
    grade->addWidget(LabelDBEdit1, 8, 0, 1, 3);
    PnlItens = new QWidget(tbsPaginaRomaneio);
    PnlItens->setObjectName(QStringLiteral("PnlItens"));
    romaneio->addWidget(grbedit);
    romaneio->addWidget(PnlItens, 1);

    auto* operacoes = new QVBoxLayout(tbsOperacoes);
    auto* barra = new QToolBar(tbsOperacoes);
    actRomaneioPersonalizado = new QAction(QStringLiteral("Romaneio Personalizado"), this);
    actRomaneioPersonalizado->setObjectName(QStringLiteral("actRomaneioPersonalizado"));
    barra->addAction(actRomaneioPersonalizado);
    btnRomaneioPersonalizado = qobject_cast<QToolButton*>(barra->widgetForAction(actRomaneioPersonalizado));
    operacoes->addWidget(barra);
    operacoes->addStretch(1);
    connect(actRomaneioPersonalizado, &QAction::triggered, this, [this] {
        KxProtege([&] {
            actRomaneioPersonalizadoExecute();
        });
    });

    DS->OnStateChange = [this](TKxDataSource*) { DSStateChange(); };
    // The carrier's notes follow a carrier however it was chosen.
    DS->OnDataChange = [this](TKxDataSource*, TKxField*) { PassaTransportadora(); };
    ldb_TRANSP->AfterSetField = [this](QObject*) { PassaTransportadora(); };
    DSStateChange();
}

TfrmRomaneioNV::~TfrmRomaneioNV()
{
    DS->OnStateChange = nullptr;
    DS->OnDataChange = nullptr;
}

void TfrmRomaneioNV::FormCreate()
{
    TfrmPadraoBusiness::FormCreate();
    SetBusiness(m_romaneio);
    CriaFrameNotas();
    AplicaModo();
}

void TfrmRomaneioNV::CriaFrameNotas()
{
    auto* layout = new QVBoxLayout(PnlItens);
    layout->setContentsMargins(0, 0, 0, 0);
    fraNotas = new TfraRomaneioNotas(PnlItens);
    layout->addWidget(fraNotas);
    fraNotas->SetBusiness(m_romaneio->GetItens(), BusinessDataSet());
}

void TfrmRomaneioNV::FormActivate()
{
    TfrmPadraoBusiness::FormActivate();
    AplicaModo();
    LookUpForm->RefreshSearch();
}

void TfrmRomaneioNV::AplicaModo()
{
    m_coleta = Acao() && Acao()->objectName().compare(QLatin1String("actOrdemColeta"), Qt::CaseInsensitive) == 0;
    if (m_coleta) {
        const QString titulo = QStringLiteral("Ordem de Coleta");
        setWindowTitle(titulo);
        tbsRomaneio->setTabText(0, titulo);
        tbsRomaneio->setTabVisible(1, false);
        ldbData->SetCaption(QStringLiteral("Dt. Coleta"));
        ldbHora->SetCaption(QStringLiteral("Hr. Coleta"));
        actRomaneioPersonalizado->setText(QStringLiteral("Imprimir"));
        // The return field first: a search already shown runs again on the new text.
        LookUpForm->ReturnFromField = QString::fromUtf8("Código");
        LookUpForm->SetSQL({TRomaneioDAO::SqlPesquisaColetas()});
    } else {
        LookUpForm->ReturnFromField = QStringLiteral("codigo");
        LookUpForm->SetSQL({TRomaneioDAO::SqlPesquisaRomaneios()});
    }
    for (QWidget* controle : {static_cast<QWidget*>(caracVolumes), static_cast<QWidget*>(FK_UNIDADEFISICA),
                              static_cast<QWidget*>(UFFK_RegiaoOrigem), static_cast<QWidget*>(UFFK_RegiaoDestino),
                              static_cast<QWidget*>(kxlctcdTipoVeiculo)})
        controle->setVisible(m_coleta);
}

void TfrmRomaneioNV::FormShow()
{
    // The action arrives after creation: the first search already runs in its mode.
    AplicaModo();
    TfrmPadraoBusiness::FormShow();
    tbsRomaneio->setCurrentIndex(0);
}

void TfrmRomaneioNV::Recusa(const QString& texto, QWidget* controle)
{
    Mensagem(texto);
    if (controle->isVisible())
        controle->setFocus();
    throw EKxAbort();
}

void TfrmRomaneioNV::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TfrmPadraoBusiness::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavGravar) {
        if (m_romaneio->IsFieldNull(TRomaneio::fk_transp) || m_romaneio->GetFieldAsLargeInt(TRomaneio::fk_transp) <= 0)
            Recusa(QStringLiteral("Informe a Transportadora."), ldb_TRANSP);
        if (m_romaneio->GetFieldAsString(TRomaneio::fk_ufveiculo).trimmed().isEmpty())
            Recusa(QString::fromUtf8("Informe a UF do veículo."), ldbEstado);
        if (EmBranco(m_romaneio->FieldOf(TRomaneio::data_saida)))
            Recusa(QString::fromUtf8("Informe a data de saída."), ldbData);
        if (EmBranco(m_romaneio->FieldOf(TRomaneio::hora_saida)))
            Recusa(QString::fromUtf8("Informe a hora de saída."), ldbHora);
        for (const int coluna : {int(TRomaneio::placa), int(TRomaneio::motorista)}) {
            const QString texto = m_romaneio->GetFieldAsString(coluna);
            if (texto != texto.toUpper())
                m_romaneio->SetFieldAsString(coluna, texto.toUpper());
        }
    } else if (operation == kxNavNovo) {
        tbsRomaneio->setCurrentIndex(0);
    }
}

void TfrmRomaneioNV::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    try {
        TfrmPadraoBusiness::ToolNavigator1AfterManagerRec(operation, erroTrans);
    } catch (...) {
        TRomaneioHandle::RelancaErroGravacao(std::current_exception());
    }
    if (operation == kxNavNovo && ldbData->isVisible())
        ldbData->setFocus();
}

void TfrmRomaneioNV::DSStateChange()
{
    const TDataSetState estado = DS->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    grbedit->setEnabled(editando);
    PassaTransportadora();
    if (editando && m_coleta && m_romaneio->GetFieldAsString(TRomaneio::Coleta) != QLatin1String("1"))
        m_romaneio->SetFieldAsString(TRomaneio::Coleta, QStringLiteral("1"));
}

void TfrmRomaneioNV::PassaTransportadora()
{
    if (!fraNotas)
        return;
    const bool aberto = m_romaneio->Active() && !m_romaneio->IsEmpty();
    fraNotas->SetCodigoTransportadora(aberto ? m_romaneio->GetFieldAsLargeInt(TRomaneio::fk_transp) : 0);
    fraNotas->SetRomaneio(aberto ? m_romaneio->GetFieldAsLargeInt(TRomaneio::pk_romaneio) : 0);
}

void TfrmRomaneioNV::actRomaneioPersonalizadoExecute()
{
    if (!m_romaneio->Active() || m_romaneio->IsEmpty())
        return;
    TRomaneioHandle::ImprimeMinutaDespacho(m_romaneio->GetFieldAsLargeInt(TRomaneio::pk_romaneio));
}
