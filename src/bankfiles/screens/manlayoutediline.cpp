#include "manlayoutediline.h"

#include "colunalayoutedi.h"
#include "gradedefinicoes.h"
#include "kxcampodigitado.h"
#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace manlayoutediline {

bool Editando(TKxClientDataSet* ds)
{
    return ds->State() == dsInsert || ds->State() == dsEdit;
}

int Inteiro(TKxClientDataSet* ds, const char* campo)
{
    TKxField* field = ds->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? 0 : field->AsInteger();
}

QString Texto(TKxClientDataSet* ds, const char* campo)
{
    TKxField* field = ds->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString();
}

}  // namespace manlayoutediline

TmanLayoutEDILine::TmanLayoutEDILine(TKxFormatText* formato, TKxDataSet* mestre, QWidget* parent)
    : QWidget(parent)
    , m_formato(formato)
    , m_colunas(formato->Colunas())
{
    using namespace manlayoutediline;
    setObjectName(QStringLiteral("manLayoutEDILine"));
    m_dsColunas = new TKxDataSource(this);
    m_dsColunas->setObjectName(QStringLiteral("dsColunas"));
    m_dsColunas->SetDataSet(m_colunas);
    m_dsColunas->AutoEdit = false;

    navColunas = new TKxToolNavigator(this);
    navColunas->setObjectName(QStringLiteral("navColunas"));
    navColunas->SetDataSet(m_colunas);
    navColunas->SetDataSetDBMestre(mestre);
    navColunas->OnBeforeManagerRec = [this](int operation, bool& trap) { BeforeManagerRec(operation, trap); };
    navColunas->OnAfterManagerRec = [this](int operation, bool erroTrans) { AfterManagerRec(operation, erroTrans); };

    grdColunas = new TKxDbGrid(this);
    grdColunas->setObjectName(QStringLiteral("grdColunas"));
    grdColunas->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Descricao"), QStringLiteral("Descrição"), 160),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Inicio"), QStringLiteral("Início"), 50),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Fim"), QStringLiteral("Fim"), 50),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Tamanho"), QStringLiteral("Tamanho"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Formato"), QStringLiteral("Formato"), 55),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Decimal"), QStringLiteral("Dec."), 40),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("Conteudo"), QStringLiteral("Conteúdo"), 200),
    };
    grdColunas->SetDataSource(m_dsColunas);
    grdColunas->ColumnsChanged();

    pnlEdicao = new QGroupBox(this);
    pnlEdicao->setObjectName(QStringLiteral("pnlEdicao"));
    auto edit = [this](const char* nome, const QString& caption) {
        auto* e = new TLabelDBEdit(pnlEdicao);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(m_dsColunas);
        e->SetDataField(QString::fromLatin1(nome));
        // A field is refused as the user leaves it after typing; one the focus
        // merely passed through waits for the save (what it works out still
        // goes back to the row).
        e->OnExit = [this](QWidget* sender) {
            if (Editando(m_colunas) && !ValidaDados(sender, !KxSoPassou(sender)))
                throw EKxAbort();
        };
        return e;
    };
    Descricao = edit("Descricao", QStringLiteral("Descrição"));
    Inicio = edit("Inicio", QStringLiteral("Início"));
    Fim = edit("Fim", QStringLiteral("Fim"));
    Tamanho = edit("Tamanho", QStringLiteral("Tamanho"));
    Decimal = edit("Decimal", QStringLiteral("Dec."));
    Decimal->OnExit = nullptr;  // checked on saving only
    Conteudo = edit("Conteudo", QStringLiteral("Conteúdo"));
    Formato = new TLabelDBComboBox(pnlEdicao);
    Formato->setObjectName(QStringLiteral("Formato"));
    Formato->SetCaption(QStringLiteral("Formato"));
    Formato->SetItems({QStringLiteral("Caracter"), QStringLiteral("Numérico"), QStringLiteral("Data"),
                       QStringLiteral("Hora")});
    Formato->SetItemsKey({QStringLiteral("C"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("H")});
    Formato->SetDataSource(m_dsColunas);
    Formato->SetDataField(QStringLiteral("Formato"));
    Formato->OnExit = [this](QWidget* sender) {
        if (Editando(m_colunas) && !ValidaDados(sender, !KxSoPassou(sender)))
            throw EKxAbort();
    };
    connect(Formato, &QComboBox::currentIndexChanged, this, [this] { FormatoChange(); });
    cmbMacros = new QComboBox(pnlEdicao);
    cmbMacros->setObjectName(QStringLiteral("cmbMacros"));
    cmbMacros->setToolTip(QStringLiteral("Macros do tipo de EDI"));
    connect(cmbMacros, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || !Editando(m_colunas))
            return;
        m_colunas->FieldByName(QStringLiteral("Conteudo"))->SetAsString(cmbMacros->itemText(index));
    });

    auto* grade = new QGridLayout(pnlEdicao);
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(22);
    grade->addWidget(Descricao, 0, 0, 1, 3);
    grade->addWidget(Inicio, 0, 3);
    grade->addWidget(Fim, 0, 4);
    grade->addWidget(Tamanho, 0, 5);
    grade->addWidget(Formato, 1, 0);
    grade->addWidget(Decimal, 1, 1);
    grade->addWidget(Conteudo, 1, 2, 1, 3);
    grade->addWidget(cmbMacros, 1, 5);
    auto* nota = new QLabel(QStringLiteral("Nunca utilize a mesma macro como conteúdo de mais de uma coluna do mesmo "
                                           "tipo de linha."),
                            pnlEdicao);
    nota->setObjectName(QStringLiteral("lblNota"));
    nota->setWordWrap(true);
    grade->addWidget(nota, 2, 0, 1, 6);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navColunas);
    layout->addWidget(grdColunas, 1);
    layout->addWidget(pnlEdicao);

    m_colunas->OnFilterRecord = [this](TKxClientDataSet* ds) {
        return Texto(ds, "Linha").trimmed() == m_linha.trimmed();
    };
    m_colunas->SetFiltered(true);
    SetEdicao(false);
}

TmanLayoutEDILine::~TmanLayoutEDILine()
{
    m_colunas->OnFilterRecord = nullptr;
}

void TmanLayoutEDILine::SetLinha(const QString& codigo)
{
    m_linha = codigo;
    m_colunas->SetFiltered(false);
    m_colunas->SetFiltered(true);
    if (m_colunas->Active())
        m_colunas->First();
}

void TmanLayoutEDILine::SetTipoEDI(int tipo)
{
    m_tipoEDI = tipo;
    m_macros.clear();
    for (const auto& [macro, tag] : TGradeDefinicoes::MacrosDoTipo(nullptr, tipo)) {
        Q_UNUSED(tag);
        m_macros << macro;
    }
    cmbMacros->clear();
    cmbMacros->addItems(m_macros);
}

void TmanLayoutEDILine::SetEdicao(bool flag)
{
    pnlEdicao->setEnabled(flag);
    grdColunas->setEnabled(!flag);
    if (!flag || !manlayoutediline::Editando(m_colunas))
        return;
    if (m_colunas->State() == dsInsert)
        m_colunas->FieldByName(QStringLiteral("Linha"))->SetAsString(m_linha);
    if (Descricao->isVisible())
        Descricao->setFocus();
}

bool TmanLayoutEDILine::ValidaDados(QWidget* sender, bool recusa)
{
    using namespace manlayoutediline;
    TColunaLayoutEDI coluna;
    coluna.DescricaoTexto = Texto(m_colunas, "Descricao");
    coluna.InicioPos = Inteiro(m_colunas, "Inicio");
    coluna.FimPos = Inteiro(m_colunas, "Fim");
    coluna.TamanhoCol = Inteiro(m_colunas, "Tamanho");
    coluna.FormatoTexto = Texto(m_colunas, "Formato");
    coluna.Decimais = Inteiro(m_colunas, "Decimal");
    // The content is kept in upper case, as the macros are named.
    const QString conteudo = Texto(m_colunas, "Conteudo");
    coluna.ConteudoTexto = conteudo.toUpper();
    TColunaLayoutEDI::TCampo campo = TColunaLayoutEDI::Todos;
    if (sender == Descricao)
        campo = TColunaLayoutEDI::Descricao;
    else if (sender == Inicio)
        campo = TColunaLayoutEDI::Inicio;
    else if (sender == Fim)
        campo = TColunaLayoutEDI::Fim;
    else if (sender == Tamanho)
        campo = TColunaLayoutEDI::Tamanho;
    else if (sender == Formato)
        campo = TColunaLayoutEDI::Formato;
    else if (sender == Decimal)
        campo = TColunaLayoutEDI::Decimal;
    else if (sender == Conteudo)
        campo = TColunaLayoutEDI::Conteudo;
    const auto falha = coluna.Valida(campo, m_macros);
    // What the checks worked out goes back to the row, as far as they got.
    if (Editando(m_colunas)) {
        auto poe = [this](const char* nome, int valor) {
            TKxField* field = m_colunas->FieldByName(QString::fromLatin1(nome));
            if (field->IsNull() ? valor != 0 : field->AsInteger() != valor)
                field->SetAsInteger(valor);
        };
        poe("Fim", coluna.FimPos);
        poe("Tamanho", coluna.TamanhoCol);
        poe("Decimal", coluna.Decimais);
        if (conteudo != coluna.ConteudoTexto)
            m_colunas->FieldByName(QStringLiteral("Conteudo"))->SetAsString(coluna.ConteudoTexto);
    }
    if (!falha || !recusa)
        return true;
    Mensagem(falha->Mensagem, 0);
    if (falha->Foca) {
        QWidget* alvo = nullptr;
        switch (falha->Campo) {
        case TColunaLayoutEDI::Descricao: alvo = Descricao; break;
        case TColunaLayoutEDI::Inicio: alvo = Inicio; break;
        case TColunaLayoutEDI::Tamanho: alvo = Tamanho; break;
        case TColunaLayoutEDI::Formato: alvo = Formato; break;
        case TColunaLayoutEDI::Decimal: alvo = Decimal; break;
        case TColunaLayoutEDI::Conteudo: alvo = Conteudo; break;
        default: break;
        }
        if (alvo && alvo->isVisible())
            alvo->setFocus();
    }
    return false;
}

void TmanLayoutEDILine::FormatoChange()
{
    Decimal->setEnabled(Formato->currentIndex() == 1);
}

void TmanLayoutEDILine::BeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        if (m_linha.trimmed().isEmpty()) {
            Mensagem(QStringLiteral("É necessário definir a Linha antes de continuar este procedimento!"), 0);
            trap = false;
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaDados(nullptr);
        break;
    default:
        break;
    }
}

void TmanLayoutEDILine::AfterManagerRec(int operation, bool erroTrans)
{
    Q_UNUSED(erroTrans);
    SetEdicao(operation == kxNavNovo || operation == kxNavEditar);
}
