#include "manperfildefinicao.h"

#include "checkacess.h"
#include "dmedi.h"
#include "empresa.h"
#include "formlauncher.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "labeldbedit.h"
#include "layoutspadrao.h"
#include "manlayoutedi.h"
#include "manselcontas.h"
#include "runtimesession.h"
#include "session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace manperfildefinicao {

bool Editando(TKxDataSet* ds)
{
    return ds->Active() && (ds->State() == dsInsert || ds->State() == dsEdit);
}

TKxConnection* Conexao(TKxDataSet* ds)
{
    return ds->Connection() ? ds->Connection() : TKxConnection::GetDefault();
}

}  // namespace manperfildefinicao

int TmanPerfilDefinicao::EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa->Active() || empresa->IsEmpty())
        return 0;
    return empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

TmanPerfilDefinicao::TmanPerfilDefinicao(TKxDataSet* perfil, TKxDataSource* fonte, const QString& tabelaLinks,
                                         const QString& campoChave, QWidget* parent)
    : QWidget(parent)
    , m_perfil(perfil)
    , m_fonte(fonte)
    , m_campoChave(campoChave.toUpper())
{
    using namespace manperfildefinicao;
    // The accounts follow the profile: changed with it, written with it.
    m_links = new TKxDataSet(this);
    m_links->Name = QStringLiteral("qLinks");
    m_links->setObjectName(m_links->Name);
    m_links->SetCommandText(
        QStringLiteral("SELECT * FROM %1 WHERE FK_%2 = :%3 ORDER BY PK_%2LINKCTACORR")
            .arg(tabelaLinks, m_campoChave.mid(3), m_campoChave));
    m_links->SetRefreshCache(true);
    m_links->SetMasterTable(m_perfil);
    m_dsLinks = new TKxDataSource(this);
    m_dsLinks->SetDataSet(m_links);
    m_dsLinks->AutoEdit = false;

    pnlChave = new QGroupBox(this);
    pnlChave->setObjectName(QStringLiteral("pnlChave"));
    PK = Edit(pnlChave, "PK", QStringLiteral("Código"), m_campoChave.toLatin1().constData());
    PK->SetReadOnly(true);
    DESCRICAO = Edit(pnlChave, "DESCRICAO", QStringLiteral("Descrição"), "DESCRICAO");
    NROBANCO = Edit(pnlChave, "NROBANCO", QStringLiteral("Nº Banco"), "NROBANCO");
    for (TLabelDBEdit* e : {DESCRICAO, NROBANCO}) {
        // A field is checked as the user leaves it after typing; else on
        // saving. The bank's number still suggests its layouts.
        e->OnExit = [this](QWidget* sender) {
            if (Editando(m_perfil) && !KxSoPassou(sender) && !ValidaDados(sender))
                throw EKxAbort();
            if (sender == NROBANCO)
                SugereLayouts();
        };
    }
    auto* chave = new QGridLayout(pnlChave);
    chave->setContentsMargins(8, 24, 8, 8);
    chave->addWidget(PK, 0, 0);
    chave->addWidget(DESCRICAO, 0, 1);
    chave->addWidget(NROBANCO, 0, 2);
    chave->setColumnStretch(1, 1);

    pgcPerfil = new QTabWidget(this);
    pgcPerfil->setObjectName(QStringLiteral("pgcPerfil"));
    tsGeral = new QWidget(pgcPerfil);
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    tsDefinicoes = new QWidget(pgcPerfil);
    tsDefinicoes->setObjectName(QStringLiteral("tsDefinicoes"));
    tsContas = new QWidget(pgcPerfil);
    tsContas->setObjectName(QStringLiteral("tsContas"));
    pgcPerfil->addTab(tsGeral, QStringLiteral("Geral"));
    pgcPerfil->addTab(tsDefinicoes, QStringLiteral("Definições"));
    pgcPerfil->addTab(tsContas, QStringLiteral("Contas Corrente do Perfil"));

    auto layoutCombo = [this](const char* nome, const QString& caption) {
        auto* c = new TLabelDBLookupCmb(tsGeral);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(caption);
        c->KeyField = QStringLiteral("PK_EDILAYOUT");
        c->ListField = QStringLiteral("DESCR");
        c->SetListSource(DmEDI()->dsSelEDILayout);
        c->SetDataSource(m_fonte);
        c->SetDataField(QString::fromLatin1(nome).toUpper());
        c->OnExit = [this](QWidget*) {
            if (Editando(m_perfil))
                MontaGradeMacros(true);
        };
        return c;
    };
    auto botao = [this](const char* nome, bool retorno) {
        auto* b = new QToolButton(tsGeral);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Editor de Layout de EDI"));
        connect(b, &QToolButton::clicked, this, [this, retorno] {
            KxProtege([&] {
                AbreEditorLayout(retorno);
            });
        });
        return b;
    };
    FK_EDILayoutEnvio = layoutCombo("FK_EDILayoutEnvio", QStringLiteral("Remessa"));
    FK_EDILayoutRetorno = layoutCombo("FK_EDILayoutRetorno", QStringLiteral("Retorno"));
    FK_EDILayoutEnvioBeforeLink = botao("FK_EDILayoutEnvioBeforeLink", false);
    FK_EDILayoutRetornoBeforeLink = botao("FK_EDILayoutRetornoBeforeLink", true);
    m_gradeGeral = new QGridLayout(tsGeral);
    m_gradeGeral->setContentsMargins(8, 24, 8, 8);
    m_gradeGeral->setVerticalSpacing(22);
    m_gradeGeral->addWidget(FK_EDILayoutEnvio, 0, 0, 1, 2);
    m_gradeGeral->addWidget(FK_EDILayoutEnvioBeforeLink, 0, 2, Qt::AlignLeft | Qt::AlignBottom);
    m_gradeGeral->addWidget(FK_EDILayoutRetorno, 1, 0, 1, 2);
    m_gradeGeral->addWidget(FK_EDILayoutRetornoBeforeLink, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    m_gradeGeral->setColumnStretch(1, 1);

    grdMacros = new QTableWidget(0, 2, tsDefinicoes);
    grdMacros->setObjectName(QStringLiteral("grdMacros"));
    grdMacros->setHorizontalHeaderLabels({QStringLiteral("Macros"), QStringLiteral("Conteúdo")});
    grdMacros->verticalHeader()->setVisible(false);
    grdMacros->horizontalHeader()->setStretchLastSection(true);
    grdMacros->setColumnWidth(0, 260);
    connect(grdMacros, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_mostrando || item->column() != 1)
            return;
        m_grade.SetConteudo(item->row(), item->text());
        GetDefinicoes();
    });
    auto* definicoes = new QVBoxLayout(tsDefinicoes);
    definicoes->addWidget(grdMacros);

    KXDBGrid1 = new TKxDbGrid(tsContas);
    KXDBGrid1->setObjectName(QStringLiteral("KXDBGrid1"));
    KXDBGrid1->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CONTACORRENTE"), QStringLiteral("Conta Corrente"), 420)};
    KXDBGrid1->SetDataSource(m_dsLinks);
    KXDBGrid1->ColumnsChanged();
    KXDBGrid1->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        const QString nome = column.FieldName.toUpper();
        if (nome != QLatin1String("FK_CONTACORRENTE") && nome != QLatin1String("CODCONTAEXTERNO"))
            return;
        const int linha = KXDBGrid1->MaskRow();
        if (linha < 0 || !m_links->Active())
            return;
        Q_UNUSED(field);
        text = TextoConta(m_links->ValueAt(linha, m_links->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->Index()),
                          m_links->ValueAt(linha, m_links->FieldByName(QStringLiteral("CODCONTAEXTERNO"))->Index()));
    };
    btSel = new QPushButton(QStringLiteral("Selecionar Contas Correntes"), tsContas);
    btSel->setObjectName(QStringLiteral("btSel"));
    connect(btSel, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btSelClick();
        });
    });
    auto* contas = new QVBoxLayout(tsContas);
    contas->addWidget(KXDBGrid1, 1);
    contas->addWidget(btSel, 0, Qt::AlignLeft);

    pnlEmpresa = new QGroupBox(this);
    pnlEmpresa->setObjectName(QStringLiteral("pnlEmpresa"));
    EmpresaExterna = Edit(pnlEmpresa, "EmpresaExterna", QStringLiteral("Código Empresa Externa"), "EMPRESAEXTERNA");
    m_gradeEmpresa = new QGridLayout(pnlEmpresa);
    m_gradeEmpresa->setContentsMargins(8, 24, 8, 8);
    m_gradeEmpresa->addWidget(EmpresaExterna, 0, 0);
    m_gradeEmpresa->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlChave);
    layout->addWidget(pgcPerfil, 1);
    layout->addWidget(pnlEmpresa);
    pgcPerfil->setCurrentWidget(tsGeral);

    DmEDI()->qSelEDILayout->Close();
    DmEDI()->qSelEDILayout->Open();
    FK_EDILayoutEnvio->ReloadList();
    FK_EDILayoutRetorno->ReloadList();
}

TmanPerfilDefinicao::~TmanPerfilDefinicao() = default;

TLabelDBEdit* TmanPerfilDefinicao::Edit(QWidget* pai, const char* nome, const QString& caption, const char* campo)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(caption);
    e->SetDataSource(m_fonte);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

int TmanPerfilDefinicao::Inteiro(const char* campo) const
{
    if (!m_perfil->Active() || (m_perfil->IsEmpty() && m_perfil->State() != dsInsert))
        return 0;
    TKxField* field = m_perfil->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? 0 : field->AsInteger();
}

void TmanPerfilDefinicao::CarregaContasVisiveis()
{
    m_contas.clear();
    // The view's columns in order: ID, EMPRESA, BANCO, CONTA.
    const QVector<kxsql::TRow> linhas = kxsql::Select(manperfildefinicao::Conexao(m_perfil), SqlContasVisiveis(),
                                                      {{QStringLiteral("EMPRESA"), QString::number(EmpresaDaSessao())}});
    for (const kxsql::TRow& linha : linhas)
        m_contas.insert(kxsql::Text(linha.at(0)).trimmed(), kxsql::Text(linha.at(3)));
}

QString TmanPerfilDefinicao::TextoConta(const QVariant& chave, const QVariant& codigo) const
{
    const QString porChave = chave.isNull() ? QString() : chave.toString().trimmed();
    if (!porChave.isEmpty() && porChave != QLatin1String("0"))
        return m_contas.value(porChave);
    return m_contas.value(codigo.isNull() ? QString() : codigo.toString().trimmed());
}

void TmanPerfilDefinicao::SetModoEdicao(bool flag)
{
    pnlChave->setEnabled(flag);
    tsGeral->setEnabled(flag);
    tsDefinicoes->setEnabled(flag);
    tsContas->setEnabled(flag);
    pnlEmpresa->setEnabled(flag);
    if (flag && manperfildefinicao::Editando(m_perfil) && DESCRICAO->isVisible())
        DESCRICAO->setFocus();
}

void TmanPerfilDefinicao::CarregaContasPerfil()
{
    m_links->Close();
    if (!m_perfil->Active())
        return;
    m_links->Open();
    CarregaContasVisiveis();
}

void TmanPerfilDefinicao::MontaGradeMacros(bool manter)
{
    const QString atuais = manter ? m_grade.GetDefinicoes() : QString();
    const int layout = LayoutDaGrade();
    int tipo = 0;
    if (layout > 0) {
        TKxDataSet* lista = DmEDI()->qSelEDILayout;
        if (!lista->Active())
            lista->Open();
        for (lista->First(); !lista->Eof(); lista->Next()) {
            if (lista->FieldByName(QStringLiteral("PK_EDILAYOUT"))->AsInteger() == layout) {
                tipo = lista->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger();
                break;
            }
        }
    }
    if (tipo > 0)
        m_grade.Monta(TGradeDefinicoes::MacrosDoTipo(manperfildefinicao::Conexao(m_perfil), tipo));
    else if (LimpaGradeSemLayout())
        m_grade.Limpa();
    if (manter) {
        m_grade.CarregaDefinicoes(atuais);
    } else {
        const bool temLinha = m_perfil->Active() && (!m_perfil->IsEmpty() || m_perfil->State() == dsInsert);
        TKxField* campo = temLinha ? m_perfil->FieldByName(QStringLiteral("DEFINICOES")) : nullptr;
        m_grade.CarregaDefinicoes(campo && !campo->IsNull() ? campo->AsString() : QString());
    }
    MostraGrade();
    if (manter)
        GetDefinicoes();
}

void TmanPerfilDefinicao::SugereLayouts()
{
    if (!manperfildefinicao::Editando(m_perfil) || Inteiro("FK_EDILAYOUTENVIO") > 0
        || Inteiro("FK_EDILAYOUTRETORNO") > 0)
        return;
    const auto par = TLayoutsPadrao::DoBanco(manperfildefinicao::Conexao(m_perfil), Inteiro("NROBANCO"),
                                             LayoutsDePagamento() ? TLayoutsPadrao::Pagamento
                                                                  : TLayoutsPadrao::Cobranca);
    if (!par)
        return;
    m_perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->SetAsLargeInt(par->Envio);
    m_perfil->FieldByName(QStringLiteral("FK_EDILAYOUTRETORNO"))->SetAsLargeInt(par->Retorno);
    MontaGradeMacros(true);
}

void TmanPerfilDefinicao::MostraGrade()
{
    m_mostrando = true;
    grdMacros->setRowCount(0);
    grdMacros->setRowCount(m_grade.Count());
    for (int i = 0; i < m_grade.Count(); ++i) {
        auto* macro = new QTableWidgetItem(m_grade.Linhas()[i].Macro);
        macro->setFlags(macro->flags() & ~Qt::ItemIsEditable);
        grdMacros->setItem(i, 0, macro);
        grdMacros->setItem(i, 1, new QTableWidgetItem(m_grade.Linhas()[i].Conteudo));
    }
    m_mostrando = false;
}

void TmanPerfilDefinicao::SetConteudo(int linha, const QString& valor)
{
    grdMacros->item(linha, 1)->setText(valor);
}

void TmanPerfilDefinicao::GetDefinicoes()
{
    if (!manperfildefinicao::Editando(m_perfil))
        return;
    TKxField* campo = m_perfil->FieldByName(QStringLiteral("DEFINICOES"));
    const QString texto = m_grade.GetDefinicoes();
    if (campo->IsNull() ? !texto.isEmpty() : campo->AsString() != texto)
        campo->SetAsString(texto);
}

bool TmanPerfilDefinicao::ValidaDados(QWidget* sender)
{
    const bool todos = sender == nullptr;
    if (todos || sender == DESCRICAO) {
        TKxField* campo = m_perfil->FieldByName(QStringLiteral("DESCRICAO"));
        if (campo->IsNull() || campo->AsString().trimmed().isEmpty()) {
            Mensagem(QStringLiteral("Descrição deve ser preenchida!"), 0);
            if (DESCRICAO->isVisible())
                DESCRICAO->setFocus();
            return false;
        }
    }
    if ((todos || sender == NROBANCO) && Inteiro("NROBANCO") == 0) {
        Mensagem(QStringLiteral("O Número do Banco deve ser informado!"), 0);
        if (NROBANCO->isVisible())
            NROBANCO->setFocus();
        return false;
    }
    return true;
}

void TmanPerfilDefinicao::btSelClick()
{
    btSel->setEnabled(false);
    struct TReativa {
        QPushButton* Botao;
        ~TReativa() { Botao->setEnabled(true); }
    } reativa{btSel};
    if (!m_links->Active())
        CarregaContasPerfil();
    auto tela = std::make_unique<TmanSelContas>(window());
    tela->CreateForm();
    tela->QueryDestino = m_links;
    tela->Banco = QStringLiteral("%1").arg(Inteiro("NROBANCO"), 3, 10, QLatin1Char('0'));
    tela->PermiteOutrasEmpresas = PermiteOutrasEmpresas();
    TKxField* empresa = m_perfil->FieldByName(QStringLiteral("EMPRESAEXTERNA"));
    tela->Empresa = empresa->IsNull() ? QString() : empresa->AsString().trimmed();
    KxExecModal(tela.get());
}

void TmanPerfilDefinicao::AbreEditorLayout(bool retorno)
{
    TCheckAcess* acesso = CheckAcess();
    if (!acesso || !acesso->Ativo())
        throw EKxError(QStringLiteral("-Acesso Negado à atividade: Editor de Layout de EDI"));
    acesso->ExigeAcesso(QStringLiteral("actEditorEDI"));
    auto editor = std::make_unique<TmanLayOutEDI>(window());
    editor->SetTituloIdentificador(QStringLiteral("Cod.Banco"));
    editor->SetIdentificador(Inteiro("NROBANCO"));
    if (retorno) {
        editor->SetTipoEDI(4);
        editor->SetObjetivo(QStringLiteral("R"));
    }
    editor->SetDireitos(acesso->GetDireitos());
    editor->CreateForm();
    KxExecModal(editor.get());
    editor->DestroyForm();
    editor.reset();
    DmEDI()->qSelEDILayout->Close();
    DmEDI()->qSelEDILayout->Open();
    FK_EDILayoutEnvio->ReloadList();
    FK_EDILayoutRetorno->ReloadList();
}
