#include "frmitemnotaprodutoloteregistro.h"

#include "itemloteregistrohandle.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"
#include "sqlcomando.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace frmitemnotaprodutoloteregistro {

const QString kTituloItem = QString::fromUtf8("Registros já selecionados para o ítem ");

// A quantity as the messages show it: "2,5", "6".
QString TextoQuantidade(const TKxDecimal& quantidade)
{
    QString texto = KxFormatDecimal(quantidade);
    if (texto.contains(QLatin1Char(','))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char(',')))
            texto.chop(1);
    }
    return texto;
}

QTableWidget* Grade(QWidget* pai, const char* nome, const QString& marca)
{
    auto* grade = new QTableWidget(pai);
    grade->setObjectName(QString::fromLatin1(nome));
    grade->setColumnCount(4);
    grade->setHorizontalHeaderLabels({marca, QStringLiteral("Registro"), QString::fromUtf8("Descrição"),
                                      QStringLiteral("Lote")});
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->verticalHeader()->setVisible(false);
    return grade;
}

// Fills a grid from a list, the registration's key kept in the check cell.
void Preenche(QTableWidget* grade, TKxDataSet* dados, bool porGrupo, const std::function<bool(const QString&)>& marcado)
{
    grade->setRowCount(0);
    if (!dados || !dados->Active())
        return;
    const QString chave = porGrupo ? QStringLiteral("PK_GRUPOLOTEREGISTRO") : QStringLiteral("PK_PRODUTOLOTEREGISTRO");
    // The available list names the lot by its own key, the linked list by the registration's.
    const QString prefixo = porGrupo ? QStringLiteral("GRUPOLOTE") : QStringLiteral("PRODUTOLOTE");
    const TKxField* lote = dados->FindField(QStringLiteral("FK_") + prefixo);
    if (!lote)
        lote = dados->FindField(QStringLiteral("PK_") + prefixo);
    int linha = 0;
    grade->setRowCount(dados->RecordCount());
    for (dados->First(); !dados->Eof(); dados->Next(), ++linha) {
        const QString registro = QString::number(dados->FieldByName(chave)->AsLargeInt());
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        marca->setCheckState(marcado(registro) ? Qt::Checked : Qt::Unchecked);
        marca->setData(Qt::UserRole, registro);
        grade->setItem(linha, 0, marca);
        grade->setItem(linha, 1, new QTableWidgetItem(dados->FieldByName(QStringLiteral("REGISTRO"))->AsString()));
        grade->setItem(linha, 2, new QTableWidgetItem(dados->FieldByName(QStringLiteral("DESCRICAO"))->AsString()));
        grade->setItem(linha, 3, new QTableWidgetItem(lote ? lote->AsString() : QString()));
    }
    dados->First();
}

} // namespace frmitemnotaprodutoloteregistro

TfrmItemNotaProdutoLoteRegistro::TfrmItemNotaProdutoLoteRegistro(const TParametros& parametros, QWidget* parent)
    : QDialog(parent), m_parametros(parametros)
{
    using namespace frmitemnotaprodutoloteregistro;
    setObjectName(QStringLiteral("frmItemNotaProdutoLoteRegistro"));
    setWindowTitle(QString::fromUtf8("Registro do ítem"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);

    pnlGarantia = new QWidget(this);
    pnlGarantia->setObjectName(QStringLiteral("pnlGarantia"));
    auto* garantia = new QHBoxLayout(pnlGarantia);
    garantia->setContentsMargins(0, 0, 0, 0);
    garantia->addWidget(new QLabel(QStringLiteral("Garantia:"), pnlGarantia));
    edtGarantia = new QDateEdit(pnlGarantia);
    edtGarantia->setObjectName(QStringLiteral("edtGarantia"));
    edtGarantia->setCalendarPopup(true);
    edtGarantia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtGarantia->setDate(QDate::currentDate());
    garantia->addWidget(edtGarantia);
    garantia->addStretch(1);
    bool mostraGarantia = false;
    if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa(); empresa && empresa->Active() && !empresa->IsEmpty())
        mostraGarantia =
            TSqlComando{QStringLiteral("SELECT ChamTecArvItem FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PREF"),
                        {{QStringLiteral("PREF"), empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia)}}}
                .PrimeiroValor()
                .toString()
                .trimmed() == QLatin1String("1");
    pnlGarantia->setVisible(mostraGarantia);
    layout->addWidget(pnlGarantia);

    grpItem = new QGroupBox(kTituloItem, this);
    grpItem->setObjectName(QStringLiteral("grpItem"));
    auto* item = new QVBoxLayout(grpItem);
    gdItem = Grade(grpItem, "gdItem", QStringLiteral("Excluir"));
    item->addWidget(gdItem);
    layout->addWidget(grpItem, 1);
    auto* grpDisponiveis = new QGroupBox(QString::fromUtf8("Registros disponíveis"), this);
    auto* disponiveis = new QVBoxLayout(grpDisponiveis);
    gdDisponiveis = Grade(grpDisponiveis, "gdDisponiveis", QStringLiteral("Selecionar"));
    disponiveis->addWidget(gdDisponiveis);
    layout->addWidget(grpDisponiveis, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnFinish = new QPushButton(QStringLiteral("&Finalizar"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnFinish);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnFinish, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Finaliza();
        });
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(gdDisponiveis, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* celula) {
        if (!m_preenchendo && celula->column() == 0)
            MarcaDisponivel(celula->row(), celula->checkState() == Qt::Checked);
    });
    connect(gdItem, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* celula) {
        if (!m_preenchendo && celula->column() == 0)
            MarcaItem(celula->row(), celula->checkState() == Qt::Checked);
    });
    // The warranty date goes to the registration being chosen.
    connect(edtGarantia, &QDateEdit::dateChanged, this, [this](const QDate& data) {
        if (m_preenchendo || !m_handle || !TItemLoteRegistroHandle::RegistroPorGrupo())
            return;
        TKxDataSet* dados = m_handle->RegistrosDisponiveis();
        const int linha = gdDisponiveis->currentRow();
        if (!dados || linha < 0 || linha >= dados->RecordCount())
            return;
        KxProtege([&] {
            dados->SetRecNo(linha + 1);
            dados->Edit();
            dados->FieldByName(QStringLiteral("DATAGARANTIA"))->SetAsDate(data);
            dados->Post();
        });
    });
}

TfrmItemNotaProdutoLoteRegistro::~TfrmItemNotaProdutoLoteRegistro() = default;

bool TfrmItemNotaProdutoLoteRegistro::Executa(qint64 item, const QString& produto, int grupoProduto, qint64 cliFor,
                                              const TKxDecimal& quantidade, qint64 pedidoNota, int status,
                                              const QString& tipoDocumento)
{
    TfrmItemNotaProdutoLoteRegistro dialogo(
        {item, produto, grupoProduto, cliFor, quantidade, pedidoNota, status, tipoDocumento});
    dialogo.Carrega();
    const bool marcou = dialogo.Ativa();
    dialogo.exec();
    return marcou;
}

void TfrmItemNotaProdutoLoteRegistro::Carrega()
{
    m_handle = std::make_unique<TItemLoteRegistroHandle>(m_parametros.TipoDocumento);
    m_handle->CarregaRegistrosItem(m_parametros.Item, m_parametros.CliFor, m_parametros.PedidoNota);
    m_handle->CarregaRegistrosDisponiveis(m_parametros.Produto, m_parametros.GrupoProduto, m_parametros.Status);
    PreencheGrades();
}

void TfrmItemNotaProdutoLoteRegistro::PreencheGrades()
{
    const bool porGrupo = TItemLoteRegistroHandle::RegistroPorGrupo();
    m_preenchendo = true;
    frmitemnotaprodutoloteregistro::Preenche(gdItem, m_handle->RegistrosItem(), porGrupo,
                                             [this](const QString& chave) { return m_handle->Excluido(chave); });
    frmitemnotaprodutoloteregistro::Preenche(gdDisponiveis, m_handle->RegistrosDisponiveis(), porGrupo,
                                             [this](const QString& chave) { return m_handle->Incluido(chave); });
    m_preenchendo = false;
}

bool TfrmItemNotaProdutoLoteRegistro::Ativa()
{
    using frmitemnotaprodutoloteregistro::TextoQuantidade;
    if (!m_handle)
        Carrega();
    bool marcou = false;
    if (gdItem->rowCount() == 0) {
        const int disponiveis = gdDisponiveis->rowCount();
        if (m_parametros.Quantidade > TKxDecimal::FromInt(disponiveis)) {
            btnFinish->setEnabled(disponiveis > 0);
            Mensagem(QStringLiteral("A quantidade solicitada: ") + TextoQuantidade(m_parametros.Quantidade) +
                     QString::fromUtf8(" é MAIOR QUE a quatidade disponível: ") + QString::number(disponiveis) +
                     QStringLiteral("\r\nCancele a operação!"));
        } else {
            for (int linha = 1; linha <= disponiveis && m_parametros.Quantidade >= TKxDecimal::FromInt(linha);
                 ++linha) {
                MarcaDisponivel(linha - 1, true);
                marcou = true;
            }
        }
    }
    grpItem->setTitle(frmitemnotaprodutoloteregistro::kTituloItem + m_parametros.Produto);
    return marcou;
}

void TfrmItemNotaProdutoLoteRegistro::MarcaDisponivel(int linha, bool marcado)
{
    QTableWidgetItem* celula = gdDisponiveis->item(linha, 0);
    if (!celula || !m_handle)
        return;
    m_handle->MarcaInclusao(celula->data(Qt::UserRole).toString(), marcado);
    m_preenchendo = true;
    celula->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_preenchendo = false;
}

void TfrmItemNotaProdutoLoteRegistro::MarcaItem(int linha, bool marcado)
{
    QTableWidgetItem* celula = gdItem->item(linha, 0);
    if (!celula || !m_handle)
        return;
    m_handle->MarcaExclusao(celula->data(Qt::UserRole).toString(), marcado);
    m_preenchendo = true;
    celula->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    m_preenchendo = false;
}

bool TfrmItemNotaProdutoLoteRegistro::DisponivelMarcado(int linha) const
{
    QTableWidgetItem* celula = gdDisponiveis->item(linha, 0);
    return celula && celula->checkState() == Qt::Checked;
}

bool TfrmItemNotaProdutoLoteRegistro::Finaliza()
{
    if (!m_handle)
        return false;
    if (m_handle->QtdeExclusao() == 0 &&
        TKxDecimal::FromInt(gdItem->rowCount() + m_handle->QtdeInclusao()) > m_parametros.Quantidade) {
        Mensagem(QStringLiteral("Erro na quatidade solicitada: [") +
                 frmitemnotaprodutoloteregistro::TextoQuantidade(m_parametros.Quantidade) +
                 QStringLiteral("]. Veja a quantidade selecionada!"));
        return false;
    }
    try {
        m_handle->Grava(m_parametros.Item);
    } catch (...) {
        Mensagem(QString::fromUtf8("Erro na execução de mudança de status!"));
    }
    accept();
    return true;
}
