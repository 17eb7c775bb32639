#include "mancelulalist.h"

#include "formlauncher.h"
#include "grfrasel.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "mancelula.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TmanCelulaList::TmanCelulaList(QWidget* parent) : TGRFrmPadrao(parent)
{
    setObjectName(QStringLiteral("manCelulaList"));
    setWindowTitle(QStringLiteral("Células"));
    resize(480, 400);

    qCelulas = TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM WFCELULA"), this);

    auto* layout = new QHBoxLayout(ClientArea());
    GRFraSel = new TGRFraSel(ClientArea());
    GRFraSel->setObjectName(QStringLiteral("GRFraSel"));
    layout->addWidget(GRFraSel, 1);
    auto* buttons = new QVBoxLayout;
    auto botao = [this, buttons](const char* name, const QString& text) {
        auto* button = new QPushButton(text, ClientArea());
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    btnAdd = botao("btnAdd", QStringLiteral("&Adicionar"));
    btnEdit = botao("btnEdit", QStringLiteral("&Editar"));
    btnExc = botao("btnExc", QStringLiteral("E&xcluir"));
    buttons->addStretch(1);
    btnClose = botao("btnClose", QStringLiteral("&Fechar"));
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Protegido([this] { btnAddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Protegido([this] { btnEditClick(); }); });
    connect(btnExc, &QPushButton::clicked, this, [this] { Protegido([this] { btnExcClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    GRFraSel->OnListChange = [this](TGRFraSel* frame, QTreeWidgetItem* item, TGRListChange change) {
        frame->ListChange(item, change);
        GRFraSelListChange();
    };
    connect(GRFraSel->List, &QTreeWidget::itemDoubleClicked, this,
            [this] { Protegido([this] { btnEditClick(); }); });
}

TmanCelulaList::~TmanCelulaList() = default;

template <typename Work>
void TmanCelulaList::Protegido(Work work)
{
    KxProtege([&] {
        work();
    });
}

void TmanCelulaList::Executa(const QString& direitos, QWidget* parent)
{
    TmanCelulaList list(parent);
    list.SetDireitos(direitos);
    list.CreateForm();
    KxExecModal(&list);
}

void TmanCelulaList::SetDireitos(const QString& direitos)
{
    m_direitos = direitos.left(4);
    btnAdd->setEnabled(Permite(0));
    GRFraSelListChange();
}

bool TmanCelulaList::Selecionado() const
{
    return GRFraSel->List->currentItem() != nullptr;
}

bool TmanCelulaList::Permite(int position) const
{
    return m_direitos.mid(position, 1) == QLatin1String("1");
}

void TmanCelulaList::FormShow()
{
    TGRFrmPadrao::FormShow();
    GRFraSel->SetupColumns({}, -1, QStringLiteral("Nome da Célula"), QStringLiteral("Status"));
    GRFraSel->Bind(qCelulas, QStringLiteral("NOME"), QStringLiteral("STATUS"), QStringLiteral("PK_CELULA"));
    Atualiza();
}

void TmanCelulaList::Atualiza()
{
    if (qCelulas->Active())
        qCelulas->Close();
    qCelulas->Open();
    GRFraSel->Load();
    if (!GRFraSel->List->currentItem() && GRFraSel->Count() > 0)
        GRFraSel->List->setCurrentItem(GRFraSel->Item(0));
    GRFraSelListChange();
}

void TmanCelulaList::GRFraSelListChange()
{
    const bool selecionado = Selecionado();
    btnEdit->setEnabled(selecionado && Permite(1));
    btnExc->setEnabled(selecionado && Permite(2));
}

void TmanCelulaList::btnAddClick()
{
    if (!Permite(0))
        return;
    AdicionaNome(InputBoxText(QStringLiteral("Nova Celula"), QStringLiteral("Nome"), QString()));
}

void TmanCelulaList::AdicionaNome(const QString& typed)
{
    const QString nome = typed.trimmed();
    if (nome.isEmpty())
        return;
    if (GRFraSel->IndexOfCaption(nome) >= 0)
        throw EKxError(QStringLiteral("-Já existe Célula com este Nome!"));
    TmanCelula::Executa(-1, nome, this);
    Atualiza();
}

void TmanCelulaList::btnEditClick()
{
    if (!Permite(1) || !Selecionado())
        return;
    GRFraSel->LocateSelected();
    TmanCelula::Executa(qCelulas->FieldByName(QStringLiteral("PK_CELULA"))->AsInteger(),
                        qCelulas->FieldByName(QStringLiteral("NOME"))->AsString(), this);
    Atualiza();
}

void TmanCelulaList::btnExcClick()
{
    if (!Permite(2) || !Selecionado())
        return;
    GRFraSel->LocateSelected();
    const int key = qCelulas->FieldByName(QStringLiteral("PK_CELULA"))->AsInteger();
    const QString nome = qCelulas->FieldByName(QStringLiteral("NOME"))->AsString();
    const QString pergunta = QStringLiteral("Deseja excluir a Célula ") + nome + QStringLiteral("? ") +
        QStringLiteral("\r\n") + QStringLiteral("Lembre-se que todos os Colaboradores vinculados a está Célula ") +
        QStringLiteral("\r\n") + QStringLiteral("perderão os direitos de acesso registrados na mesma!");
    if (Pergunta(pergunta) != IDYES)
        return;
    {
        // The key is the list's own integer.
        TKxTransacao transacao(TKxConnection::GetDefault());
        ExecuteSQL(QStringLiteral("Delete from WFCELULA Where PK_CELULA = ") + QString::number(key));
        transacao.Commit();
    }
    Atualiza();
}

void TmanCelulaList::btnCloseClick()
{
    close();
}
