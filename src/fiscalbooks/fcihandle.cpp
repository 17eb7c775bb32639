#include "fcihandle.h"

#include "regfci.h"
#include "regfciitem.h"

#include "classiffiscal.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "municipio.h"
#include "produto.h"
#include "runtimesession.h"
#include "unidadefisica.h"

#include <QFile>
#include <QSaveFile>

#include <memory>

std::function<QString(bool salvar)> TFciHandle::Dialogo;

namespace {

TEmpresa* FciEmpresa()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

QString FciValor(TRegFciItem* item, int coluna)
{
    return item->GetFieldAsDecimal(coluna).Rescaled(2).ToString().replace(u'.', u',');
}

} // namespace

QString TFciHandle::GetNomeArquivoSalvar()
{
    return Dialogo ? Dialogo(true) : QString();
}

QString TFciHandle::GetNomeArquivoAbrir()
{
    return Dialogo ? Dialogo(false) : QString();
}

QString TFciHandle::GeraRegistro0000()
{
    TEmpresa* e = FciEmpresa();
    return QStringLiteral("0000|") + e->GetFieldAsString(TEmpresa::CNPJ) + u'|' +
           RemoveAccents(e->GetFieldAsString(TEmpresa::NomeEmpresa)) + QStringLiteral("|1.0");
}

QString TFciHandle::GeraRegistro0001()
{
    return QStringLiteral("0001|Texto em caracteres UTF-8: (dígrafo BR)'ção',(dígrafo espanhol-enhe)'ñ',"
                          "(trema)'Ü',(ordinais)'ªº',(ligamento s+z alemão)'ß'.");
}

QString TFciHandle::GeraRegistro0010()
{
    TEmpresa* e = FciEmpresa();
    TMunicipio* m = e->GetMunicipio();
    const bool temMunicipio = m && m->Active() && !m->IsEmpty();
    return QStringList{QStringLiteral("0010"),
                       e->GetFieldAsString(TEmpresa::CNPJ),
                       RemoveAccents(e->GetFieldAsString(TEmpresa::NomeEmpresa)),
                       e->GetFieldAsString(TEmpresa::ie),
                       RemoveAccents(e->GetFieldAsString(TEmpresa::endereco)) + QStringLiteral(", ") +
                           e->GetFieldAsString(TEmpresa::numero),
                       e->GetFieldAsString(TEmpresa::cep),
                       temMunicipio ? m->GetFieldAsString(TMunicipio::Municipio) : QString(),
                       temMunicipio ? m->GetFieldAsString(TMunicipio::Fk_UF) : QString()}
        .join(u'|');
}

QString TFciHandle::GeraRegistro0990()
{
    return QStringLiteral("0990|4");
}

QString TFciHandle::GeraRegistro5001()
{
    return QStringLiteral("5001");
}

QString TFciHandle::GeraRegistro5020(TRegFci* regFci)
{
    TRegFciItem* item = regFci->GetRegFciItem();
    auto produto = std::make_unique<TProduto>();
    QString descricao, ncm, codigo, unidade;
    // A product that no longer exists leaves its fields empty.
    if (produto->LoadByPk(item->GetFieldAsString(TRegFciItem::Fk_produto)) && !produto->IsEmpty()) {
        descricao = RemoveAccents(produto->GetFieldAsString(TProduto::descricao));
        codigo = produto->GetFieldAsString(TProduto::pk_produto);
        if (TClassifFiscal* c = produto->GetClassifFiscal(); c && c->Active() && !c->IsEmpty())
            ncm = c->GetFieldAsString(TClassifFiscal::classificacao);
        if (TUnidadeFisica* u = produto->GetUnidadeCompra(); u && u->Active() && !u->IsEmpty())
            unidade = u->GetFieldAsString(TUnidadeFisica::UnFci).trimmed();
    }
    if (unidade.isEmpty())
        unidade = QStringLiteral("99");
    return QStringList{QStringLiteral("5020"),
                       descricao,
                       ncm,
                       codigo,
                       QString(),
                       unidade,
                       FciValor(item, TRegFciItem::Vlrvendas),
                       FciValor(item, TRegFciItem::Vlrparcimport),
                       FciValor(item, TRegFciItem::Percimportado)}
        .join(u'|');
}

QString TFciHandle::GeraRegistro5990(int linhas)
{
    return QStringLiteral("5990|") + QString::number(linhas);
}

QStringList TFciHandle::Linhas(TRegFci* regFci)
{
    QStringList linhas{GeraRegistro0000(), GeraRegistro0001(), GeraRegistro0010(), GeraRegistro0990(),
                       GeraRegistro5001()};
    TRegFciItem* itens = regFci->GetRegFciItem();
    int n = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        linhas << GeraRegistro5020(regFci);
        ++n;
    }
    linhas << GeraRegistro5990(n + 2) << QStringLiteral("9001") << QStringLiteral("9900|0000|1")
           << QStringLiteral("9900|0010|1") << QStringLiteral("9900|5020|") + QString::number(n)
           << QStringLiteral("9990|5") << QStringLiteral("9999|") + QString::number(n + 12);
    return linhas;
}

void TFciHandle::GeraArquivo(TRegFci* regFci)
{
    GeraArquivo(regFci, GetNomeArquivoSalvar());
}

void TFciHandle::GeraArquivo(TRegFci* regFci, const QString& arquivo)
{
    if (arquivo.isEmpty())
        return;
    TKxWaitGuard espera(QStringLiteral("Aguarde, Gerando arquivo..."));
    QString texto;
    for (const QString& linha : Linhas(regFci))
        texto += linha + QStringLiteral("\r\n");
    const QByteArray dados = texto.toUtf8();
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1: %2").arg(arquivo, f.errorString()));
    if (f.write(dados) != dados.size() || !f.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

int TFciHandle::ImportaRetorno(TRegFci* regFci)
{
    return ImportaRetorno(regFci, GetNomeArquivoAbrir());
}

int TFciHandle::ImportaRetorno(TRegFci* regFci, const QString& arquivo)
{
    if (arquivo.isEmpty())
        return 0;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("-Não foi possível abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
    TRegFciItem* itens = regFci->GetRegFciItem();
    int ignoradas = 0;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (const QByteArray& bruta : linhas) {
        QStringList campos;
        for (const QString& campo : QString::fromUtf8(bruta).remove(u'\r').split(u'|')) {
            QString c = campo;
            while (!c.isEmpty() && c.front().isSpace())
                c.remove(0, 1);
            if (!c.isEmpty())
                campos << c;
        }
        if (campos.isEmpty() || campos.first().trimmed() != QLatin1String("5020"))
            continue;
        if (campos.size() < 9) {
            ++ignoradas;
            continue;
        }
        const QString produto = campos[3].trimmed();
        if (!itens->Locate({TRegFciItem::Fk_produto}, {produto}))
            continue;
        kxsql::TTransacaoPropria tx(GetDefaultConnection());
        itens->Edit();
        itens->SetFieldAsString(TRegFciItem::Codigofci, campos[8].trimmed());
        itens->Post();
        itens->ApplyUpdates(0);
        tx.Commit();
    }
    if (ignoradas > 0)
        Mensagem(QStringLiteral("%1 linha(s) 5020 do retorno com menos de nove campos foram ignoradas.").arg(ignoradas),
                 0);
    return ignoradas;
}
