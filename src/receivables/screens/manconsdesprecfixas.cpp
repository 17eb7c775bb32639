#include "manconsdesprecfixas.h"

#include "fincpag.h"
#include "fincrec.h"
#include "titulosreceitadespesafixa.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace manconsdesprecfixas {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

void Protegido(const std::function<void()>& acao)
{
    KxProtege([&] {
        acao();
    });
}

}  // namespace manconsdesprecfixas

TmanConsDespRecFixas::TmanConsDespRecFixas(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using manconsdesprecfixas::Protegido;
    using manconsdesprecfixas::U;
    setObjectName(QStringLiteral("manConsDespRecFixas"));
    SetCaption(QStringLiteral("Despesas e Receitas Fixas Geradas"));
    resize(760, 420);
    m_dsTitulos = new TKxDataSource(this);
    m_dsTitulos->AutoEdit = false;

    auto* layout = new QVBoxLayout(this);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->setToolTip(QStringLiteral("duplo click p/ acessar dados do lançamento"));
    layout->addWidget(dbg, 1);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        botoes->addWidget(b);
        return b;
    };
    btMarcarTodasEmpresas = botao("btMarcarTodasEmpresas", QStringLiteral("Marcar &Todos"), QStringLiteral("marcar todos"));
    LimparMarcacaoEmpresas =
        botao("LimparMarcacaoEmpresas", QStringLiteral("&Desmarcar Todos"), QStringLiteral("desmarcar todos"));
    botoes->addStretch(1);
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"), U("excluir títulos selecionados"));
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"), U("fechar e retornar à janela anterior"));
    layout->addLayout(botoes);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    lblDocumentos = new QLabel(StatusBar1);
    lblDocumentos->setObjectName(QStringLiteral("lblDocumentos"));
    lblSelecionados = new QLabel(StatusBar1);
    lblSelecionados->setObjectName(QStringLiteral("lblSelecionados"));
    StatusBar1->addWidget(lblDocumentos, 1);
    StatusBar1->addWidget(lblSelecionados, 1);
    layout->addWidget(StatusBar1);

    dbg->OnAfterState = [this](bool marcado) { Protegido([this, marcado] { dbgAfterState(marcado); }); };
    connect(btMarcarTodasEmpresas, &QPushButton::clicked, this,
            [this] { Protegido([this] { btMarcarTodasEmpresasClick(); }); });
    connect(LimparMarcacaoEmpresas, &QPushButton::clicked, this,
            [this] { Protegido([this] { LimparMarcacaoEmpresasClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Protegido([this] { btnExcluirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TmanConsDespRecFixas::~TmanConsDespRecFixas() = default;

void TmanConsDespRecFixas::FormShow()
{
    using manconsdesprecfixas::U;
    TFormPadraoGeral::FormShow();
    btnExcluir->setEnabled(false);
    if (CampoChave.trimmed().isEmpty() || TabelaTitulo.trimmed().isEmpty() || ChaveOrigem <= 0) {
        Mensagem(U("Parâmetros incompletos para pesquisa de títulos !"));
        return;
    }
    try {
        Lista();
    } catch (const EKxError& e) {
        Mensagem(U("Erro na pesquisa dos títulos gerados por esta Despesa/Receita !\r\n>> ") + e.Message());
        return;
    }
    const bool vazio = m_titulos->IsEmpty();
    btMarcarTodasEmpresas->setEnabled(!vazio);
    LimparMarcacaoEmpresas->setEnabled(!vazio);
    if (vazio) {
        Mensagem(U("Não foram encontrados títulos gerados por esta Despesa/Receita !"));
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void TmanConsDespRecFixas::Lista()
{
    m_titulos = TTitulosReceitaDespesaFixa::Lista(TabelaTitulo, CampoChave, ChaveOrigem);
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbg->SetDataSource(m_dsTitulos);
    dbg->SetCheckField(true);
    QVector<TKxDbGridColumn> colunas = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), QStringLiteral("Título"), 130),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATA EMISSÃO"), QStringLiteral("Data Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DATA VENCIMENTO"), QStringLiteral("Data Vencto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Fornecedor"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), QStringLiteral("Valor"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("SITUAÇÃO"), QStringLiteral("Situação"), 120)};
    const int marca = dbg->CheckColumnIndex();
    if (marca >= 0)
        colunas.prepend(dbg->Columns().value(marca));
    dbg->Columns() = colunas;
    dbg->ColumnsChanged();
    lblDocumentos->setText(QStringLiteral("  ") +
                           QString::number(m_titulos->RecordCount()).rightJustified(3, QLatin1Char('0')) +
                           QStringLiteral(" documento(s)"));
    MostraSelecionados();
}

void TmanConsDespRecFixas::MostraSelecionados()
{
    lblSelecionados->setText(QStringLiteral(" ") + QString::number(dbg->SelectedCount()) +
                             QStringLiteral(" reg(s). selecionado(s)"));
    btnExcluir->setEnabled(dbg->SelectedCount() > 0);
}

void TmanConsDespRecFixas::dbgAfterState(bool marcado)
{
    using manconsdesprecfixas::U;
    if (marcado && m_titulos && !m_titulos->IsEmpty() &&
        !TTitulosReceitaDespesaFixa::SituacaoExcluivel(m_titulos->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger())) {
        // The mark stays; the deletion refuses it.
        Mensagem(U("Título não autorizado para cancelamento !\r\nSituação não autorizada para o processo !"));
        return;
    }
    MostraSelecionados();
}

void TmanConsDespRecFixas::btMarcarTodasEmpresasClick()
{
    dbg->SelectAllRows(true);
    MostraSelecionados();
}

void TmanConsDespRecFixas::LimparMarcacaoEmpresasClick()
{
    dbg->SelectAllRows(false);
    MostraSelecionados();
}

void TmanConsDespRecFixas::btnExcluirClick()
{
    using manconsdesprecfixas::U;
    if (!m_titulos)
        return;
    QVector<TTitulosReceitaDespesaFixa::TMarcado> marcados;
    const QString chave = CampoChave.trimmed().toUpper();
    for (m_titulos->First(); !m_titulos->Eof(); m_titulos->Next()) {
        if (!dbg->GetRowSelected())
            continue;
        marcados.append({m_titulos->FieldByName(chave)->AsLargeInt(),
                         m_titulos->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed(),
                         m_titulos->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger()});
    }
    const bool pagar = Tipo.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
    TTitulosReceitaDespesaFixa::Exclui(marcados, [pagar](qint64 titulo) {
        if (pagar)
            TEntidadeCustom::Create<TfinCPag>()->ExcluiTitulo(titulo);
        else
            TEntidadeCustom::Create<TfinCRec>()->ExcluiTitulo(titulo);
    });
    Lista();
    Mensagem(U("Título(s) excluído(s) com sucesso !"));
    accept();
}
