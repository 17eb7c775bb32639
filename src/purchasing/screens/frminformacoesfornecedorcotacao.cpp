#include "frminformacoesfornecedorcotacao.h"

#include "cotacaoenvio.h"

#include "cotacao.h"
#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"
#include "cotacaotomada.h"
#include "cotacaotomadavalores.h"

#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxdbmemo.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace frminformacoesfornecedorcotacao {

QString Texto(const TKxDecimal& valor, int casas)
{
    return KxFormatDecimal(valor.Rescaled(casas));
}

TKxDecimal Digitado(QString texto)
{
    texto = texto.trimmed().remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    TKxDecimal d;
    if (texto.isEmpty() || !TKxDecimal::TryParse(texto, &d))
        return TKxDecimal();
    return d;
}

} // namespace frminformacoesfornecedorcotacao

namespace fifc = frminformacoesfornecedorcotacao;

TFrmInformacoesFornecedorCotacao::TFrmInformacoesFornecedorCotacao(TCotacaoFornecedor& termos, TCotacao& cotacao,
                                                                   int modo, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_termos(termos), m_cotacao(cotacao), m_modo(modo),
      m_handle(std::make_unique<TCotacaoHandle>())
{
    setObjectName(QStringLiteral("FrmInformacoesFornecedorCotacao"));
    setWindowTitle(QStringLiteral("Informacoes Gerais do Fornecedor."));
    lblTitulo->setText(modo == 0 ? QStringLiteral("Selecione o(s) destinatário(s).")
                                 : QString::fromUtf8("Informações Gerais do Fornecedor"));
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_termos.GetInternalDataSet());
    auto* layout = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!layout)
        layout = new QVBoxLayout(tsBegin);

    grdFornecedores = new TKxDbGrid(tsBegin);
    grdFornecedores->setObjectName(QStringLiteral("grdFornecedores"));
    grdFornecedores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdFornecedores->Columns() = {coluna(QStringLiteral("FK_CLIFOR"), QString::fromUtf8("Código"), 70),
                                  coluna(QStringLiteral("FK_CLIFOR"), QStringLiteral("Fornecedor"), 300)};
    grdFornecedores->ColumnsChanged();
    grdFornecedores->SetDataSource(m_ds);
    grdFornecedores->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.Title != QLatin1String("Fornecedor") || text.trimmed().isEmpty())
            return;
        text = TSqlComando{QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
                           {{QStringLiteral("F"), text.trimmed().toInt()}}}
                   .PrimeiroValor()
                   .toString()
                   .trimmed();
    };
    layout->addWidget(grdFornecedores, 1);

    pnlTermos = new QWidget(tsBegin);
    pnlTermos->setObjectName(QStringLiteral("pnlTermos"));
    auto* grade = new QGridLayout(pnlTermos);
    grade->setContentsMargins(0, 0, 0, 0);
    FK_CONDPAGTO = new TKxLocateCode(pnlTermos);
    FK_CONDPAGTO->setObjectName(QStringLiteral("FK_CONDPAGTO"));
    FK_CONDPAGTO->SetCaption(QString::fromUtf8("Condição de Pagamento"));
    FK_CONDPAGTO->LocateTable = QStringLiteral("FATCONDPAGTO");
    FK_CONDPAGTO->SetLocateKeyField(QStringLiteral("PK_CONDPAGTO"));
    FK_CONDPAGTO->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetLocateDisplayField(QStringLiteral("DESCRICAO"));
    FK_CONDPAGTO->SetDataSource(m_ds);
    FK_CONDPAGTO->SetDataField(QStringLiteral("FK_CONDPAGTO"));
    const auto edit = [this](const char* nome, const QString& legenda, const QString& campo) {
        auto* e = new TKxDBEdit(pnlTermos);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(legenda);
        e->SetDataSource(m_ds);
        e->SetDataField(campo);
        return e;
    };
    PercDescGeral = edit("PercDescGeral", QStringLiteral("% Desconto"), QStringLiteral("PERCDESCGERAL"));
    ENCARGOFINAN = edit("ENCARGOFINAN", QStringLiteral("Encargo"), QStringLiteral("ENCARGOFINAN"));
    obs = new TKxDBMemo(pnlTermos);
    obs->setObjectName(QStringLiteral("obs"));
    obs->SetCaption(QString::fromUtf8("Observações"));
    obs->SetDataSource(m_ds);
    obs->SetDataField(QStringLiteral("OBS"));
    const auto somenteLeitura = [this](const char* nome) {
        auto* e = new QLineEdit(pnlTermos);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    edtValorTotal = somenteLeitura("edtValorTotal");
    edtTotalIpi = somenteLeitura("edtTotalIpi");
    edtTotalLiquido = somenteLeitura("edtTotalLiquido");
    edtValorDesconto = new TKxEdit(pnlTermos);
    edtValorDesconto->setObjectName(QStringLiteral("edtValorDesconto"));
    edtValorDesconto->SetCaption(QStringLiteral("Valor Desconto"));
    grade->addWidget(FK_CONDPAGTO, 0, 0, 1, 2);
    grade->addWidget(PercDescGeral, 0, 2);
    grade->addWidget(edtValorDesconto, 0, 3);
    grade->addWidget(ENCARGOFINAN, 0, 4);
    grade->addWidget(new QLabel(QStringLiteral("Valor Total"), pnlTermos), 1, 0);
    grade->addWidget(edtValorTotal, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Total IPI"), pnlTermos), 1, 2);
    grade->addWidget(edtTotalIpi, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Valor Total Liquido"), pnlTermos), 2, 0);
    grade->addWidget(edtTotalLiquido, 2, 1);
    grade->addWidget(obs, 3, 0, 1, 5);
    layout->addWidget(pnlTermos);
    pnlTermos->setVisible(modo == 1);

    btnEnviar = new QPushButton(QString::fromUtf8("Enviar Cotação via e-mail"), tsBegin);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    btnVisualizar = new QPushButton(QString::fromUtf8("Visualizar / Imprimir Cotação"), tsBegin);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnEnviar);
    botoes->addWidget(btnVisualizar);
    layout->addLayout(botoes);
    btnEnviar->setVisible(modo == 0);
    btnVisualizar->setVisible(modo == 0);

    const auto seguro = [](const std::function<void()>& acao) {
        KxProtege([&] {
            acao();
        });
    };
    connect(btnEnviar, &QPushButton::clicked, this, [this, seguro] { seguro([this] { btnEnviarClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this, seguro] { seguro([this] { btnVisualizarClick(); }); });
    connect(btnFinish, &QPushButton::pressed, this, [this, seguro] { seguro([this] { Finalizar(); }); });
    PercDescGeral->OnExit = [this](QWidget*) { PercDescGeralExit(); };
    edtValorDesconto->OnExit = [this](QWidget*) { ValorDescontoExit(); };
    m_ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            AtualizaTotais();
    };

    // The supplier of the current offer first; the last row without one.
    TCotacaoTomada* tomadas = m_cotacao.Itens() ? m_cotacao.Itens()->Tomada() : nullptr;
    const int atual = tomadas && tomadas->Active() && !tomadas->IsEmpty()
                          ? tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor)
                          : 0;
    if (m_termos.Active() && !m_termos.IsEmpty() &&
        !m_termos.Locate({TCotacaoFornecedor::fk_CliFor}, {atual}))
        m_termos.Last();
    AtualizaTotais();
}

TFrmInformacoesFornecedorCotacao::~TFrmInformacoesFornecedorCotacao()
{
    m_ds->OnDataChange = nullptr;
    grdFornecedores->OnBeforeMask = nullptr;
    PercDescGeral->OnExit = nullptr;
    edtValorDesconto->OnExit = nullptr;
}

void TFrmInformacoesFornecedorCotacao::Executa(TCotacaoFornecedor& termos, TCotacao& cotacao, int modo)
{
    bool finalizado = false;
    {
        TFrmInformacoesFornecedorCotacao form(termos, cotacao, modo);
        form.exec();
        finalizado = form.m_finalizado;
    }
    if (!finalizado && termos.IsEditing())
        termos.Cancel();
}

int TFrmInformacoesFornecedorCotacao::FornecedorAtual() const
{
    return m_termos.Active() && !m_termos.IsEmpty() ? m_termos.GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor) : 0;
}

void TFrmInformacoesFornecedorCotacao::AtualizaTotais()
{
    m_total = TKxDecimal();
    m_totalIpi = TKxDecimal();
    if (const int fornecedor = FornecedorAtual(); fornecedor != 0) {
        m_handle->TotalizaFornecedor(m_cotacao, fornecedor);
        if (TKxClientDataSet* totais = m_handle->TotaisFornecedor(); totais && !totais->IsEmpty()) {
            m_total = totais->FieldByName(QStringLiteral("VlrTotal"))->AsBCD();
            m_totalIpi = totais->FieldByName(QStringLiteral("VlrTotalIpi"))->AsBCD();
        }
    }
    edtValorTotal->setText(fifc::Texto(m_total, 2));
    edtTotalIpi->setText(fifc::Texto(m_totalIpi, 2));
    PercDescGeralExit();
}

void TFrmInformacoesFornecedorCotacao::PercDescGeralExit()
{
    const TKxDecimal percentual =
        FornecedorAtual() != 0 ? m_termos.GetFieldAsDecimal(TCotacaoFornecedor::PercDescGeral) : TKxDecimal();
    edtValorDesconto->setText(fifc::Texto(TCotacaoTomadaValores::ValorDescontoGeral(m_total, percentual), 5));
    edtTotalLiquido->setText(
        fifc::Texto(TCotacaoTomadaValores::TotalLiquidoFornecedor(m_total, m_totalIpi, percentual), 2));
}

void TFrmInformacoesFornecedorCotacao::ValorDescontoExit()
{
    if (edtValorDesconto->text().trimmed().isEmpty() || m_total.IsZero() || FornecedorAtual() == 0)
        return;
    if (!m_termos.IsEditing())
        m_termos.Edit();
    m_termos.SetFieldDecimal(TCotacaoFornecedor::PercDescGeral,
                             TCotacaoTomadaValores::PercentualDescontoGeral(
                                 fifc::Digitado(edtValorDesconto->text()), m_total));
    PercDescGeralExit();
}

void TFrmInformacoesFornecedorCotacao::Finalizar()
{
    if (m_termos.IsEditing())
        m_termos.Post();
    m_finalizado = true;
}

void TFrmInformacoesFornecedorCotacao::btnEnviarClick()
{
    if (const int fornecedor = FornecedorAtual(); fornecedor != 0)
        TCotacaoEnvio::EnviaPlanilhaFornecedor(m_cotacao, fornecedor);
}

void TFrmInformacoesFornecedorCotacao::btnVisualizarClick()
{
    if (const int fornecedor = FornecedorAtual(); fornecedor != 0)
        TCotacaoEnvio::ImprimePlanilhaFornecedor(m_cotacao, fornecedor);
}
