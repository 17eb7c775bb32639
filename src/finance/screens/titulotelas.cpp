#include "titulotelas.h"

#include "formpadraosql.h"
#include "kxconnection.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace titulotelas {

TLabelDBEdit* Edit(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption, const char* campo)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(caption);
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

TKxLocateCode* Localiza(TKxDataSource* ds, QWidget* pai, const char* nome, const QString& caption,
                        const char* tabela, const char* chave, const char* busca, const char* campo)
{
    auto* l = new TKxLocateCode(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(caption);
    l->LocateTable = QString::fromLatin1(tabela);
    l->SetLocateKeyField(QString::fromLatin1(chave));
    l->SetLocateSearchFields(QString::fromLatin1(busca));
    if (ds) {
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(campo));
    }
    return l;
}

TLookUpForm* Pesquisa(QWidget* pagina, const QString& nome)
{
    auto* pesquisa = new TLookUpForm(pagina);
    pesquisa->setObjectName(nome);
    pesquisa->ReturnFromField = QStringLiteral("ID");
    pesquisa->AgregateForm = true;
    pesquisa->AutoExec = false;
    pesquisa->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(pagina))
        layout->addWidget(pesquisa);
    return pesquisa;
}

QWidget* Aba(QTabWidget* abas, const QString& caption, const char* nome)
{
    auto* w = new QWidget(abas);
    w->setObjectName(QString::fromLatin1(nome));
    abas->addTab(w, caption);
    return w;
}

bool ConcluiGravacao(TKxConnection* conexao, const std::function<void()>& gravaRateio)
{
    try {
        gravaRateio();
        if (conexao->InTransaction())
            conexao->Commit();
    } catch (...) {
        if (conexao->InTransaction())
            conexao->Rollback();
        KxShowError(std::current_exception());
        return false;
    }
    return true;
}

}  // namespace titulotelas
