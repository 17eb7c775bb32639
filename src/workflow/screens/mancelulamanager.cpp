#include "mancelulamanager.h"

#include "formlauncher.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "manalcada.h"
#include "manalcadaemuso.h"
#include "mancelulalist.h"
#include "mancooperadorlist.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace mancelulamanager {

QPushButton* Botao(QGroupBox* box, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, box);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumWidth(140);
    box->layout()->addWidget(button);
    return button;
}

QGroupBox* Grupo(QWidget* parent, const QString& title)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QHBoxLayout(box);
    layout->addStretch(1);
    return box;
}

// A button's work, with its failure shown: nothing may cross the event loop.
template <typename Work>
void Protegido(Work work)
{
    KxProtege([&] {
        work();
    });
}

}  // namespace mancelulamanager

TmanCelulaManager::TmanCelulaManager(QWidget* parent) : TFormPadraoGeral(parent)
{
    using namespace mancelulamanager;
    setObjectName(QStringLiteral("manCelulaManager"));
    SetCaption(QStringLiteral("@Gerenciador de Células"));
    resize(360, 300);

    auto* layout = new QVBoxLayout(this);
    QGroupBox* celulas = Grupo(this, QStringLiteral(" Manutenção de Células "));
    btnCelulas = Botao(celulas, "btnCelulas", QStringLiteral("Células"));
    QGroupBox* colaboradores = Grupo(this, QStringLiteral(" Manutenção de Colaboradores"));
    btnColaborador = Botao(colaboradores, "btnColaborador", QStringLiteral("Colaborador"));
    QGroupBox* alcadas = Grupo(this, QStringLiteral(" Manutenção de Alçadas "));
    btnAlcadas = Botao(alcadas, "btnAlcadas", QStringLiteral("Alçadas"));
    btnAlcadasEmUso = Botao(alcadas, "btnAlcadasEmUso", QStringLiteral("Alçadas em Uso"));
    for (QGroupBox* box : {celulas, colaboradores, alcadas}) {
        static_cast<QHBoxLayout*>(box->layout())->addStretch(1);
        layout->addWidget(box);
    }
    layout->addStretch(1);

    connect(btnCelulas, &QPushButton::clicked, this, [this] { Protegido([this] { btnCelulasClick(); }); });
    connect(btnColaborador, &QPushButton::clicked, this, [this] { Protegido([this] { btnColaboradorClick(); }); });
    connect(btnAlcadas, &QPushButton::clicked, this, [this] { Protegido([this] { btnAlcadasClick(); }); });
    connect(btnAlcadasEmUso, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnAlcadasEmUsoClick(); }); });
}

TmanCelulaManager::~TmanCelulaManager() = default;

void TmanCelulaManager::btnCelulasClick()
{
    TmanCelulaList::Executa(Direitos(), this);
}

void TmanCelulaManager::btnColaboradorClick()
{
    TmanCooperadorList::Executa(Direitos(), this);
}

void TmanCelulaManager::btnAlcadasClick()
{
    TmanAlcada::Executa(Direitos(), this);
}

void TmanCelulaManager::btnAlcadasEmUsoClick()
{
    TmanAlcadaEmUso::Executa(Direitos(), this);
}
