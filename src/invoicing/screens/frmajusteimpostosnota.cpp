#include "frmajusteimpostosnota.h"

#include "pedidonotaimpostohandle.h"

#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxwaitsink.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<void(TFrmAjusteImpostosNota& dialogo)> TFrmAjusteImpostosNota::Mostra;

namespace frmajusteimpostosnota {

struct TGrupo {
    const char* titulo;
    QVector<QPair<const char*, const char*>> campos;  // caption, field
};

struct TAba {
    const char* titulo;
    QVector<TGrupo> grupos;
};

const QVector<TAba>& Abas()
{
    static const QVector<TAba> abas{
        {"Outros",
         {{" IR ", {{"Base", "BASEIR"}, {"Valor", "VLRIR"}}},
          {" INSS", {{"Base", "BASEINSS"}, {"Valor", "VLRINSS"}}},
          {" ISS ", {{"Base", "BASEISS"}, {"Valor", "VLRISS"}}},
          {" ISS Retido ", {{"Valor", "VLRISSRETIDO"}, {"Base", "BASEISS"}}}}},
        {"ICMS",
         {{" ICMS ", {{"Base", "BASEICMS"}, {"Valor", "VLRICMS"}, {"Isento", "ISENTOICMS"}, {"Outros", "OUTROSICMS"}}},
          {" Redução ICMS ", {{"Base", "BASEREDICMS"}, {"Valor", "VLRREDICMS"}}},
          {" Repasse ICMS ", {{"Valor", "VLRREPASSEICMS"}}},
          {" Subst.Tributária", {{"Base", "BASESUBST"}, {"Valor", "VLRSUBST"}}}}},
        {"IPI",
         {{" IPI ", {{"Base", "BASEIPI"}, {"Valor", "VLRIPI"}, {"Isento", "ISENTOIPI"}, {"Outros", "OUTROSIPI"}}},
          {" IPI FRETE ", {{"Base", "BASEIPIFRETE"}, {"Valor", "VLRIPIFRETE"}}}}},
        {"Retenção",
         {{" COFINS ", {{"Base", "BASECOFINS"}, {"Valor", "VLRCOFINS"}}},
          {" CSLL  ", {{"Base", "BASECSLL"}, {"Valor", "VLRCSLL"}}},
          {" PIS ", {{"Base", "BASEPIS"}, {"Valor", "VLRPIS"}}}}},
    };
    return abas;
}

} // namespace frmajusteimpostosnota

TFrmAjusteImpostosNota::TFrmAjusteImpostosNota(TNota* nota, QWidget* parent)
    : QDialog(parent), m_nota(nota), m_memoria(std::make_unique<TKxDataSet>())
{
    setObjectName(QStringLiteral("FrmAjusteImpostosNota"));
    setWindowTitle(QStringLiteral("Impostos da Nota"));
    TPedidoNotaImpostoHandle::CarregaImpostos(m_memoria.get(), m_nota);
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_memoria.get());

    auto* layout = new QVBoxLayout(this);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    layout->addWidget(pgc);
    int indice = 0;
    for (const auto& aba : frmajusteimpostosnota::Abas()) {
        auto* pagina = new QWidget;
        auto* grade = new QGridLayout(pagina);
        int linha = 0;
        for (const auto& grupo : aba.grupos) {
            auto* caixa = new QGroupBox(QString::fromUtf8(grupo.titulo), pagina);
            auto* campos = new QHBoxLayout(caixa);
            for (const auto& campo : grupo.campos) {
                auto* edit = new TKxDBEdit(caixa);
                const QString nome = QString::fromLatin1(campo.second);
                // A field shown twice ("Base" of ISS) is named once for the tests.
                edit->setObjectName(findChild<TKxDBEdit*>(nome) ? nome + QStringLiteral("_%1").arg(++indice) : nome);
                edit->SetCaption(QString::fromUtf8(campo.first));
                edit->SetDataSource(m_ds);
                edit->SetDataField(nome);
                campos->addWidget(edit);
            }
            grade->addWidget(caixa, linha++, 0);
        }
        pgc->addTab(pagina, QString::fromUtf8(aba.titulo));
    }
    pgc->setCurrentIndex(0);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    layout->addLayout(botoes);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        try {
            BitBtn1Click();
        } catch (...) {
            // Shown by the screen that opened the dialog, after it closed.
            m_erro = std::current_exception();
        }
    });
}

TFrmAjusteImpostosNota::~TFrmAjusteImpostosNota()
{
    m_ds->SetDataSet(nullptr);
}

TKxDBEdit* TFrmAjusteImpostosNota::Campo(const QString& nome) const
{
    return findChild<TKxDBEdit*>(nome);
}

void TFrmAjusteImpostosNota::BitBtn1Click()
{
    struct TFecha {
        QDialog* dialogo;
        ~TFecha() { dialogo->accept(); }
    } fecha{this};
    TKxWaitGuard espera(QString::fromUtf8("Processando informações"));
    TPedidoNotaImpostoHandle::Ajusta(m_memoria.get(), m_nota);
}

void TFrmAjusteImpostosNota::Executa(TNota* nota)
{
    TFrmAjusteImpostosNota dialogo(nota);
    if (Mostra)
        Mostra(dialogo);
    else
        KxExecModal(&dialogo);
    if (dialogo.m_erro)
        std::rethrow_exception(dialogo.m_erro);
}
