#include "manimpostorateio.h"

#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "rateiotitulo.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace manimpostorateio {

void Recusa(const QString& texto, QWidget* foco = nullptr)
{
    Mensagem(texto, 0);
    if (foco)
        foco->setFocus();
    throw EKxAbort();
}

}  // namespace manimpostorateio

TmanImpostoRateio::TmanImpostoRateio(QWidget* owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("manImpostoRateio"));
    qImpostos = new TKxDataSet(this);
    qImpostos->Name = QStringLiteral("qImpostos");
    qImpostos->SetRefreshCache(true);
    dsImpostos = new TKxDataSource(this);
    dsImpostos->SetDataSet(qImpostos);
    dsImpostos->AutoEdit = false;
    qImpostos->AfterInsert = [this](TKxClientDataSet*) {
        if (TKxField* link = qImpostos->FindField(CampoFK))
            link->SetAsLargeInt(PkTitulo);
    };
    qImpostos->BeforePost = [this](TKxClientDataSet*) { ChecaLinha(); };

    auto* layout = new QVBoxLayout(this);
    ToolNavigatorFrame = new TKxToolNavigator(this);
    ToolNavigatorFrame->setObjectName(QStringLiteral("ToolNavigatorFrame"));
    ToolNavigatorFrame->setEnabled(false);
    layout->addWidget(ToolNavigatorFrame);
    pnlEdit = new QWidget(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    auto* gradeLayout = new QVBoxLayout(pnlEdit);
    dbg = new TKxDbGrid(pnlEdit);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsImpostos);
    gradeLayout->addWidget(dbg);
    layout->addWidget(pnlEdit, 1);
    pnlEdit2 = new QWidget(this);
    pnlEdit2->setObjectName(QStringLiteral("pnlEdit2"));
    auto* grid = new QGridLayout(pnlEdit2);
    grid->setContentsMargins(6, 24, 6, 6);
    FK_Imposto = new TKxLocateCode(pnlEdit2);
    FK_Imposto->setObjectName(QStringLiteral("FK_Imposto"));
    FK_Imposto->SetCaption(QStringLiteral("Imposto"));
    FK_Imposto->LocateTable = QStringLiteral("FinImposto");
    FK_Imposto->SetLocateKeyField(QStringLiteral("PK_IMPOSTO"));
    FK_Imposto->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_Imposto->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_Imposto->SetDataSource(dsImpostos);
    FK_Imposto->SetDataField(QStringLiteral("FK_IMPOSTO"));
    FK_Imposto->OnExit = [this](QWidget*) {
        if (!FK_ImpostoExit())
            throw EKxAbort();
    };
    VALOR = new TLabelDBEdit(pnlEdit2);
    VALOR->setObjectName(QStringLiteral("VALOR"));
    VALOR->SetCaption(QStringLiteral("Valor Imposto"));
    VALOR->SetDataSource(dsImpostos);
    VALOR->SetDataField(QStringLiteral("VALOR"));
    edtValorTotal = new TKxEdit(pnlEdit2);
    edtValorTotal->setObjectName(QStringLiteral("edtValorTotal"));
    edtValorTotal->SetCaption(QStringLiteral("Total Impostos"));
    edtValorTotal->setReadOnly(true);
    grid->addWidget(FK_Imposto, 0, 0);
    grid->addWidget(VALOR, 0, 1);
    grid->addWidget(edtValorTotal, 0, 2);
    layout->addWidget(pnlEdit2);

    ToolNavigatorFrame->SetKxDataSet(qImpostos);
    ToolNavigatorFrame->ActionCommit = false;
    ToolNavigatorFrame->OnBeforeManagerRec = [this](int operation, bool& trap) { NavegadorAntes(operation, trap); };
    ToolNavigatorFrame->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        NavegadorDepois(operation, erroTrans);
    };
    HabilitaEdicao(false);
    AplicaSituacao();
}

TmanImpostoRateio::~TmanImpostoRateio()
{
    try {
        if (TFinRegistro::Editando(qImpostos))
            qImpostos->Cancel();
        qImpostos->Close();
    } catch (...) {
    }
}

void TmanImpostoRateio::SetDataSetMestre(TKxDataSet* mestre)
{
    m_mestre = mestre;
    ToolNavigatorFrame->SetDataSetDBMestre(mestre);
}

void TmanImpostoRateio::AplicaSituacao()
{
    const bool aberto = m_situacao == 100;
    ToolNavigatorFrame->setEnabled(aberto);
    pnlEdit2->setEnabled(aberto);
}

void TmanImpostoRateio::SetSituacao(int situacao)
{
    m_situacao = situacao;
    AplicaSituacao();
}

void TmanImpostoRateio::HabilitaEdicao(bool habilita)
{
    m_habilitado = habilita;
    pnlEdit->setEnabled(HabilitaGrade);
    pnlEdit2->setEnabled(m_situacao == 100);
    if (habilita && TFinRegistro::Editando(qImpostos))
        FK_Imposto->setFocus();
}

TKxDecimal TmanImpostoRateio::ValorDaLinha() const
{
    TKxField* field = qImpostos->FindField(QStringLiteral("VALOR"));
    return !field || field->IsNull() ? TKxDecimal() : field->AsBCD();
}

qint64 TmanImpostoRateio::ImpostoDaLinha() const
{
    TKxField* field = qImpostos->FindField(QStringLiteral("FK_IMPOSTO"));
    return !field || field->IsNull() ? 0 : field->AsLargeInt();
}

void TmanImpostoRateio::CarregaRateio()
{
    try {
        const QString tabela = TRateioTitulo::Identificador(TabelaImposto);
        const QString campoFK = TRateioTitulo::Identificador(CampoFK);
        const QString titulo = TRateioTitulo::Identificador(TabelaTitulo);
        const QString campoPK = TRateioTitulo::Identificador(CampoPK);
        qImpostos->Close();
        qImpostos->SetCommandText(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE ") + campoFK
                                  + QStringLiteral(" IN (SELECT ") + campoPK + QStringLiteral(" FROM ") + titulo
                                  + QStringLiteral(" WHERE ") + campoPK + QStringLiteral(" = :PKTITULO)"));
        qImpostos->SetParamByName(QStringLiteral("PKTITULO"), PkTitulo);
        qImpostos->Open();
        dbg->Columns() = {
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_IMPOSTO"), QStringLiteral("Código"), 60),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_IMPOSTO"), QStringLiteral("Impostos Retidos"), 220),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100)};
        dbg->ColumnsChanged();
        dbg->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
            if (!field)
                return;
            if (column.Title == QLatin1String("Impostos Retidos"))
                text = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM FINIMPOSTO WHERE PK_IMPOSTO = :K"),
                                   {{QStringLiteral("K"), field->Value()}}}
                           .PrimeiroValor()
                           .toString();
            else if (column.Title == QLatin1String("Valor"))
                text = FormatByMask(ValueMask(), field->IsNull() ? 0.0 : field->AsBCD().ToDouble());
        };
        dbg->Rebind();
        AgrupaRateio();
        AtualizaTotal();
    } catch (const EKxAbort&) {
        throw;
    } catch (const std::exception& erro) {
        Mensagem(QStringLiteral("Erro na busca das informações de rateio de impostos no b.dados !\r\n>> ")
                     + QString::fromUtf8(erro.what()),
                 0);
    }
}

void TmanImpostoRateio::AgrupaRateio()
{
    if (!qImpostos->Active() || TFinRegistro::Editando(qImpostos))
        return;
    m_resumo.clear();
    const TKxBookmark atual = qImpostos->GetBookmark();
    qImpostos->DisableControls();
    for (qImpostos->First(); !qImpostos->Eof(); qImpostos->Next())
        m_resumo[ImpostoDaLinha()] = ValorDaLinha();
    qImpostos->First();
    if (atual > 0 && qImpostos->BookmarkValid(atual))
        qImpostos->GotoBookmark(atual);
    qImpostos->EnableControls();
}

TKxDecimal TmanImpostoRateio::AtualizaTotal()
{
    TKxDecimal total;
    for (const TKxDecimal& valor : m_resumo)
        total += valor;
    m_totalImpostos = total;
    m_diferenca = m_resumo.isEmpty() ? TKxDecimal() : ValorTitulo - total;
    const bool fracao = m_diferenca.Sign() > 0 && m_diferenca < TKxDecimal::FromInt(1);
    edtValorTotal->setText(
        FormatByMask(fracao ? QStringLiteral("###,###,###0.000") : QStringLiteral("###,###,##0.00"), total.ToDouble()));
    return total;
}

bool TmanImpostoRateio::FK_ImpostoExit()
{
    if (!qImpostos->Active() || qImpostos->State() != dsInsert)
        return true;
    if (m_resumo.contains(ImpostoDaLinha())) {
        Mensagem(QStringLiteral("\"Imposto já lançado no rateio !"), 0);
        FK_Imposto->setFocus();
        return false;
    }
    return true;
}

bool TmanImpostoRateio::ValidaLinha()
{
    using manimpostorateio::Recusa;
    try {
        if (ImpostoDaLinha() <= 0 && FK_Imposto->text().trimmed().isEmpty())
            Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Imposto\" !"), FK_Imposto);
        if (ValorDaLinha().Sign() <= 0)
            Recusa(QStringLiteral("Informe o Valor de Rateio !"), VALOR);
        if (ImpostoDaLinha() <= 0)
            Recusa(QStringLiteral("Imposto não informado !"));
        AtualizaTotal();
        if (ValorDaLinha().Sign() <= 0)
            Recusa(QStringLiteral("Valor inválido p/ o rateio !"));
        if (m_totalImpostos > ValorTitulo || m_diferenca.Sign() < 0) {
            const TKxDecimal total = m_totalImpostos;
            qImpostos->Cancel();
            Recusa(TRateioTitulo::MensagemExcedido(total, ValorTitulo, QStringLiteral("###,###,##0.00")));
        }
    } catch (const EKxAbort&) {
        return false;
    }
    return true;
}

void TmanImpostoRateio::ChecaLinha()
{
    // The other taxes as posted plus this row's new value, for a new row and
    // for an edited one alike.
    if (qImpostos->State() != dsInsert && qImpostos->State() != dsEdit)
        return;
    const TKxDecimal candidato = m_totalImpostos - m_valorAntesEdicao + ValorDaLinha();
    if (candidato > ValorTitulo) {
        Mensagem(TRateioTitulo::MensagemExcedido(candidato, ValorTitulo), 0);
        throw EKxAbort();
    }
}

void TmanImpostoRateio::NavegadorAntes(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        HabilitaEdicao(true);
        m_valorAntesEdicao = TKxDecimal();
        break;
    case kxNavEditar:
        HabilitaEdicao(true);
        m_valorAntesEdicao = ValorDaLinha();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaLinha();
        break;
    default:
        break;
    }
}

void TmanImpostoRateio::NavegadorDepois(int operation, bool erroTrans)
{
    if (operation == kxNavNovo)
        if (TKxField* valor = qImpostos->FindField(QStringLiteral("VALOR")))
            valor->SetAsBCD(TKxDecimal());
    if (operation == kxNavNovo || operation == kxNavEditar)
        HabilitaEdicao(true);
    if (operation == kxNavDeletar && erroTrans)
        MensagemErroExcluir();
    if (operation == kxNavGravar || operation == kxNavCancelar || operation == kxNavDeletar)
        m_valorAntesEdicao = TKxDecimal();
    AgrupaRateio();
    AtualizaTotal();
    if (!TFinRegistro::Editando(qImpostos))
        HabilitaEdicao(false);
}
