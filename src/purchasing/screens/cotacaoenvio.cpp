#include "cotacaoenvio.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaoitem.h"

#include "frmenviaremail.h"

#include "excelhandle.h"
#include "htmlhandle.h"
#include "mascaratexto.h"
#include "frmvisualizarelatorio.h"
#include "relatorio.h"
#include "relatoriobanda.h"

#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxconnection.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "sqlcomando.h"
#include "kxsysutils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>

#include <memory>

namespace {

const QString kMascaraCnpj = QStringLiteral("AA.AAA.AAA/AAAA-AA;0");

QString Pasta(const QString& pasta)
{
    return pasta.isEmpty() ? KxPastaSessao() : pasta;
}

TKxDecimal Decimal(TKxField* field)
{
    TKxDecimal valor;
    if (!field->IsNull())
        TKxDecimal::TryParse(field->AsString(), &valor);
    return valor;
}

QVariant Dinheiro(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToDouble();
}

}  // namespace

std::function<void(TfrmEnviarEmail& form)> TCotacaoEnvio::MostraEmail = [](TfrmEnviarEmail& form) { form.exec(); };

QStringList TCotacaoEnvio::GeraPlanilhaFornecedor(TCotacao& cotacao, int fornecedor, const QString& pasta)
{
    const qint64 chave = cotacao.PKValue().toLongLong();
    std::unique_ptr<TKxDataSet> cabecalho = TCotacaoDAO::SQLCabecalhoPlanilha(chave, fornecedor).CriaQuery();
    cabecalho->Open();
    TSqlComando condicoesSql;
    condicoesSql.Sql = TCotacaoDAO::SQLCondicoesPagamento();
    std::unique_ptr<TKxDataSet> condicoes = condicoesSql.CriaQuery();
    condicoes->Open();
    QStringList arquivos;
    int n = 0;
    for (cabecalho->First(); !cabecalho->Eof(); cabecalho->Next()) {
        ++n;
        TExcelHandle excel;
        excel.NovaPlanilha();
        QHash<int, QString> textoCondicao;
        int linha = 1;
        for (condicoes->First(); !condicoes->Eof(); condicoes->Next(), ++linha) {
            const QString texto = condicoes->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsString().trimmed() +
                                  QStringLiteral(" - ") +
                                  condicoes->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
            textoCondicao.insert(condicoes->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsInteger(), texto);
            excel.Cells(linha, 1).SetValue(texto);
        }
        auto campo = [&](const char* nome) { return cabecalho->FieldByName(QString::fromLatin1(nome)); };
        excel.Range(QStringLiteral("B504")).SetValue(campo("Fornecedor")->AsString().trimmed());
        excel.Range(QStringLiteral("I502")).SetValue(double(chave));
        excel.Range(QStringLiteral("I503")).SetValue(campo("Comprador")->AsString().trimmed());
        excel.Range(QStringLiteral("B505"))
            .SetValue(KxFormatMaskText(kMascaraCnpj, campo("CNPJ")->AsString().trimmed()));
        const QDate data = campo("Data")->AsDateTime().date();
        excel.Range(QStringLiteral("G505")).SetValue(data);
        excel.Range(QStringLiteral("G506")).SetValue(campo("Telefone")->AsString().trimmed());
        excel.Range(QStringLiteral("B507")).SetValue(campo("Email")->AsString().trimmed());
        excel.Range(QStringLiteral("B508")).SetValue(data);
        excel.Range(QStringLiteral("G508")).SetValue(textoCondicao.value(campo("FK_CONDPAGTO")->AsInteger()));
        excel.Range(QStringLiteral("B509")).SetValue(campo("OBSERVACAO")->AsString());

        std::unique_ptr<TKxDataSet> itens = TCotacaoDAO::SQLItensPlanilha(chave, fornecedor).CriaQuery();
        itens->Open();
        TKxDecimal icms;
        linha = 515;
        for (itens->First(); !itens->Eof(); itens->Next(), ++linha) {
            auto item = [&](const char* nome) { return itens->FieldByName(QString::fromLatin1(nome)); };
            const TKxDecimal quantidade = Decimal(item("Qtd"));
            const TKxDecimal preco = Decimal(item("VlrUnit"));
            const TKxDecimal ipi = Decimal(item("IPI"));
            icms += Decimal(item("ALIQICMS"));
            excel.Cells(linha, 1).SetValue(item("CodProduto")->AsString().trimmed());
            excel.Cells(linha, 2).SetValue(item("Descricao")->AsString().trimmed());
            excel.Cells(linha, 3).SetValue(quantidade.Rescaled(4).ToString());
            excel.Cells(linha, 4).SetValue(item("UN")->AsString().trimmed());
            excel.Cells(linha, 5).SetValue(Decimal(item("AlqIpi")).ToDouble());
            excel.Cells(linha, 6).SetValue(Dinheiro(preco));
            excel.Cells(linha, 7).SetValue(Dinheiro(quantidade * preco));
            excel.Cells(linha, 8).SetValue(ipi.Rescaled(2).ToString());
            excel.Cells(linha, 9).SetValue(Dinheiro(quantidade * preco + ipi));
        }
        excel.Range(QStringLiteral("B512")).SetValue(icms.ToDouble());
        excel.Range(QStringLiteral("B50")).SetValue(Decimal(campo("ENCARGOFINAN")).ToDouble());
        excel.Range(QStringLiteral("B51")).SetValue(Decimal(campo("PERCDESCGERAL")).ToDouble());
        const QString arquivo =
            QDir(Pasta(pasta)).filePath(QStringLiteral("Cotação") + QString::number(n) + QStringLiteral(".xlsx"));
        excel.SaveAs(arquivo);
        excel.Close();
        arquivos << arquivo;
    }
    return arquivos;
}

std::function<void(const TRelatorioDocumento&, const QString&)> TCotacaoEnvio::Visualiza =
    [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };

TRelatorioDocumento TCotacaoEnvio::PlanilhaFornecedorRelatorio(TCotacao& cotacao, int fornecedor)
{
    const qint64 chave = cotacao.PKValue().toLongLong();
    std::unique_ptr<TKxDataSet> cabecalho = TCotacaoDAO::SQLCabecalhoPlanilha(chave, fornecedor).CriaQuery();
    cabecalho->Open();
    TSqlComando condicoesSql;
    condicoesSql.Sql = TCotacaoDAO::SQLCondicoesPagamento();
    std::unique_ptr<TKxDataSet> condicoes = condicoesSql.CriaQuery();
    condicoes->Open();
    QHash<int, QString> textoCondicao;
    for (condicoes->First(); !condicoes->Eof(); condicoes->Next())
        textoCondicao.insert(condicoes->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsInteger(),
                             condicoes->FieldByName(QStringLiteral("PK_CONDPAGTO"))->AsString().trimmed() +
                                 QStringLiteral(" - ") +
                                 condicoes->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed());

    // The item rows as the workbook carries them, totals worked out.
    TKxClientDataSet itens;
    const auto define = [&itens](const char* nome, TFieldType tipo, int tamanho, int precisao) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        def.Precision = precisao;
        itens.FieldDefs().append(def);
    };
    define("CODPRODUTO", ftString, 30, 0);
    define("DESCRICAO", ftString, 200, 0);
    define("QTD", ftBCD, 4, 18);
    define("UN", ftString, 10, 0);
    define("ALQIPI", ftBCD, 2, 18);
    define("VLRUNIT", ftBCD, 2, 18);
    define("TOTAL", ftBCD, 2, 18);
    define("IPI", ftBCD, 2, 18);
    define("TOTALIPI", ftBCD, 2, 18);
    itens.CreateDataSet();
    TKxDecimal icms;
    {
        std::unique_ptr<TKxDataSet> consulta = TCotacaoDAO::SQLItensPlanilha(chave, fornecedor).CriaQuery();
        consulta->Open();
        for (consulta->First(); !consulta->Eof(); consulta->Next()) {
            auto item = [&](const char* nome) { return consulta->FieldByName(QString::fromLatin1(nome)); };
            const TKxDecimal quantidade = Decimal(item("Qtd"));
            const TKxDecimal preco = Decimal(item("VlrUnit"));
            const TKxDecimal ipi = Decimal(item("IPI"));
            icms += Decimal(item("ALIQICMS"));
            itens.Append();
            itens.FieldByName(QStringLiteral("CODPRODUTO"))->SetAsString(item("CodProduto")->AsString().trimmed());
            itens.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(item("Descricao")->AsString().trimmed());
            itens.FieldByName(QStringLiteral("QTD"))->SetAsBCD(quantidade.Rescaled(4));
            itens.FieldByName(QStringLiteral("UN"))->SetAsString(item("UN")->AsString().trimmed());
            itens.FieldByName(QStringLiteral("ALQIPI"))->SetAsBCD(Decimal(item("AlqIpi")).Rescaled(2));
            itens.FieldByName(QStringLiteral("VLRUNIT"))->SetAsBCD(preco.Rescaled(2));
            itens.FieldByName(QStringLiteral("TOTAL"))->SetAsBCD((quantidade * preco).Rescaled(2));
            itens.FieldByName(QStringLiteral("IPI"))->SetAsBCD(ipi.Rescaled(2));
            itens.FieldByName(QStringLiteral("TOTALIPI"))->SetAsBCD((quantidade * preco + ipi).Rescaled(2));
            itens.Post();
        }
    }
    itens.First();

    TRelatorio relatorio(QStringLiteral("PlanilhaFornecedor"));
    relatorio.Titulo = QStringLiteral("Cotação %1").arg(chave);
    relatorio.Visao().Nome = QStringLiteral("qItens");
    relatorio.Visao().Dados = &itens;
    QFont negrito;
    negrito.setBold(true);
    int n = 0;
    for (cabecalho->First(); !cabecalho->Eof(); cabecalho->Next()) {
        ++n;
        auto campo = [&](const char* nome) { return cabecalho->FieldByName(QString::fromLatin1(nome)); };
        TRelatorioPagina* pagina = relatorio.AdicionaPagina(QStringLiteral("Cotacao%1").arg(n));
        pagina->Margens = QMarginsF(10, 10, 10, 10);
        TRelatorioBanda* cab =
            pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cabecalho%1").arg(n), 52);
        const QDate data = campo("Data")->AsDateTime().date();
        const struct {
            const char* Nome;
            QString Texto;
            QRectF Lugar;
        } linhas[] = {
            {"Cotacao", QStringLiteral("Cotação: %1").arg(chave), QRectF(0, 0, 95, 5)},
            {"Comprador", QStringLiteral("Comprador: ") + campo("Comprador")->AsString().trimmed(), QRectF(95, 0, 95, 5)},
            {"Fornecedor", QStringLiteral("Fornecedor: ") + campo("Fornecedor")->AsString().trimmed(),
             QRectF(0, 6, 190, 5)},
            {"Cnpj", QStringLiteral("CNPJ: ") + KxFormatMaskText(kMascaraCnpj, campo("CNPJ")->AsString().trimmed()),
             QRectF(0, 12, 95, 5)},
            {"Data", QStringLiteral("Data: ") + data.toString(QStringLiteral("dd/MM/yyyy")), QRectF(95, 12, 95, 5)},
            {"Telefone", QStringLiteral("Telefone: ") + campo("Telefone")->AsString().trimmed(), QRectF(0, 18, 95, 5)},
            {"Email", QStringLiteral("E-mail: ") + campo("Email")->AsString().trimmed(), QRectF(95, 18, 95, 5)},
            {"Condicao", QStringLiteral("Condição de Pagamento: ") +
                             textoCondicao.value(campo("FK_CONDPAGTO")->AsInteger()),
             QRectF(0, 24, 190, 5)},
            {"Observacao", QStringLiteral("Observação: ") + campo("OBSERVACAO")->AsString().trimmed(),
             QRectF(0, 30, 190, 5)},
        };
        for (const auto& linha : linhas)
            cab->Texto(QStringLiteral("lbl") + QLatin1String(linha.Nome), linha.Lugar, linha.Texto);
        const struct {
            const char* Nome;
            const char* Titulo;
            QRectF Lugar;
            bool Numero;
        } colunas[] = {{"CODPRODUTO", "Código", QRectF(0, 0, 22, 5), false},
                       {"DESCRICAO", "Descrição", QRectF(23, 0, 55, 5), false},
                       {"QTD", "Qtd", QRectF(79, 0, 18, 5), true},
                       {"UN", "UN", QRectF(98, 0, 8, 5), false},
                       {"ALQIPI", "% IPI", QRectF(107, 0, 12, 5), true},
                       {"VLRUNIT", "Vlr. Unit.", QRectF(120, 0, 17, 5), true},
                       {"TOTAL", "Total", QRectF(138, 0, 17, 5), true},
                       {"IPI", "IPI", QRectF(156, 0, 15, 5), true},
                       {"TOTALIPI", "Total c/ IPI", QRectF(172, 0, 18, 5), true}};
        TRelatorioBanda* det =
            pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe%1").arg(n), 5);
        for (const auto& coluna : colunas) {
            const Qt::Alignment alinhamento =
                coluna.Numero ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
            cab->Texto(QStringLiteral("tit") + QLatin1String(coluna.Nome), coluna.Lugar.translated(0, 44),
                       QString::fromUtf8(coluna.Titulo), alinhamento)
                ->Fonte = negrito;
            TRelatorioControle* dado = det->Dado(QStringLiteral("db") + QLatin1String(coluna.Nome), coluna.Lugar,
                                                 QString::fromLatin1(coluna.Nome), alinhamento);
            if (coluna.Numero)
                dado->Formato = QLatin1String(coluna.Nome) == QLatin1String("QTD") ? QuantityMask() : ValueMask();
        }
        TRelatorioBanda* resumo =
            pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo%1").arg(n), 20);
        resumo->Texto(QStringLiteral("lblIcms"), QRectF(0, 2, 95, 5),
                      QStringLiteral("Soma das alíquotas de ICMS: ") + icms.Rescaled(2).ToString().replace('.', ','));
        resumo->Texto(QStringLiteral("lblEncargo"), QRectF(0, 8, 95, 5),
                      QStringLiteral("Encargo Financeiro: ") +
                          Decimal(campo("ENCARGOFINAN")).Rescaled(2).ToString().replace('.', ','));
        resumo->Texto(QStringLiteral("lblDesconto"), QRectF(95, 8, 95, 5),
                      QStringLiteral("Desconto Geral (%): ") +
                          Decimal(campo("PERCDESCGERAL")).Rescaled(2).ToString().replace('.', ','));
    }
    return relatorio.Gera();
}

void TCotacaoEnvio::ImprimePlanilhaFornecedor(TCotacao& cotacao, int fornecedor)
{
    const TRelatorioDocumento documento = PlanilhaFornecedorRelatorio(cotacao, fornecedor);
    if (documento.FolhaCount() == 0)
        return;
    Visualiza(documento, QStringLiteral("Cotação %1").arg(cotacao.PKValue().toLongLong()));
}

void TCotacaoEnvio::EnviaPlanilhaFornecedor(TCotacao& cotacao, int fornecedor)
{
    const QStringList arquivos = GeraPlanilhaFornecedor(cotacao, fornecedor);
    if (arquivos.isEmpty())
        return;
    const QVector<kxsql::TRow> email = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT EMAIL FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
        {{QStringLiteral("F"), fornecedor}});
    struct TApaga {
        QStringList Arquivos;
        ~TApaga()
        {
            for (const QString& a : Arquivos)
                QFile::remove(a);
        }
    } apaga{arquivos};
    TfrmEnviarEmail form;
    form.CreateForm();
    const QString destino = email.isEmpty() ? QString() : kxsql::Text(email.first()[0]).trimmed();
    if (!destino.isEmpty())
        form.edPara->setText(form.edPara->text().isEmpty() ? destino
                                                           : form.edPara->text() + QLatin1Char(';') + destino);
    for (const QString& arquivo : arquivos)
        form.AddAnexo(arquivo);
    MostraEmail(form);
}

QString TCotacaoEnvio::ComparativoFornecedores(TCotacao& cotacao, const QString& pasta)
{
    TKxClientDataSet tabela;
    QVector<TKxFieldDef> defs;
    auto def = [&defs](const QString& nome, TFieldType tipo, int tamanho = 0) {
        TKxFieldDef d;
        d.Name = nome;
        d.DataType = tipo;
        d.Size = tamanho;
        defs << d;
    };
    def(QStringLiteral("Produto"), ftString, 30);
    def(QStringLiteral("qtd"), ftFloat);
    const QStringList valores = {QStringLiteral("VlrUnit"), QStringLiteral("AliIpi"), QStringLiteral("PercDesc"),
                                 QStringLiteral("Encargo"), QStringLiteral("VlrTotal")};
    for (int k = 1; k <= 5; ++k) {
        def(QStringLiteral("Fornecedor%1").arg(k), ftString, 60);
        for (const QString& valor : valores)
            def(QStringLiteral("For%1%2").arg(k).arg(valor), ftCurrency, 4);
    }
    tabela.FieldDefs() = defs;
    tabela.CreateDataSet();
    for (int k = 1; k <= 5; ++k) {
        tabela.FieldByName(QStringLiteral("Fornecedor%1").arg(k))->Visible = false;
        for (const QString& valor : valores)
            tabela.FieldByName(QStringLiteral("For%1%2").arg(k).arg(valor))->Visible = false;
    }

    const qint64 chave = cotacao.PKValue().toLongLong();
    QStringList legenda;
    TCotacaoItem* itens = cotacao.Itens();
    itens->PushBookmark();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        std::unique_ptr<TKxDataSet> ofertas =
            TCotacaoDAO::SQLComparativoProduto(chave, itens->GetFieldAsString(TCotacaoItem::fk_produto))
                .CriaQuery();
        ofertas->Open();
        int k = 0;
        for (ofertas->First(); !ofertas->Eof() && k < 5; ofertas->Next()) {
            ++k;
            auto campo = [&](const char* nome) { return ofertas->FieldByName(QString::fromLatin1(nome)); };
            const QString codigo = campo("Cod_Fornecedor")->AsString().trimmed();
            const QString linhaLegenda = codigo + QStringLiteral(" - ") + campo("Fornecedor")->AsString().trimmed();
            if (!legenda.contains(linhaLegenda))
                legenda << linhaLegenda;
            if (k == 1)
                tabela.Append();
            else
                tabela.Edit();
            tabela.FieldByName(QStringLiteral("Produto"))
                ->SetAsString((campo("Cod_Prod")->AsString().trimmed() + QLatin1Char('-') +
                               campo("Desc_Produto")->AsString().trimmed())
                                  .left(30));
            tabela.FieldByName(QStringLiteral("qtd"))->SetAsString(campo("Qtd")->AsString());
            tabela.FieldByName(QStringLiteral("Fornecedor%1").arg(k))->SetAsString(codigo);
            const char* origem[] = {"VlrUnit", "AliqIpi", "PercDesc", "EncargoFin", "VlrTotal"};
            for (int i = 0; i < valores.size(); ++i)
                tabela.FieldByName(QStringLiteral("For%1%2").arg(k).arg(valores[i]))
                    ->SetAsBCD(Decimal(campo(origem[i])).Rescaled(4));
            tabela.Post();
            for (const QString& valor : valores)
                tabela.FieldByName(QStringLiteral("For%1%2").arg(k).arg(valor))->Visible = true;
        }
    }
    itens->PopBookmark();

    tabela.FieldByName(QStringLiteral("qtd"))->DisplayLabel = QStringLiteral("Qtde");
    const QStringList titulos = {QStringLiteral(" Valor Unit."), QStringLiteral(" Aliq. Ipi"),
                                 QStringLiteral(" % Desconto"), QStringLiteral(" Encargo Fin."),
                                 QStringLiteral(" Valor Total")};
    tabela.Last();
    for (int k = 1; k <= 5; ++k) {
        const QString fornecedor =
            tabela.IsEmpty() ? QString() : tabela.FieldByName(QStringLiteral("Fornecedor%1").arg(k))->AsString();
        for (int i = 0; i < valores.size(); ++i) {
            TKxField* field = tabela.FieldByName(QStringLiteral("For%1%2").arg(k).arg(valores[i]));
            field->DisplayLabel = QStringLiteral("For: ") + fornecedor + titulos[i];
            if (i == 0 || i == 3 || i == 4)
                field->DisplayFormat = QStringLiteral("#,##0.00");
        }
    }
    THtmlHandle html;
    html.Lines = &legenda;
    html.BuildReport(&tabela, QStringLiteral("Comparativo de Fornecedores - Cotação: ") + QString::number(chave));
    const QString arquivo = QDir(Pasta(pasta)).filePath(QStringLiteral("Comparativo.html"));
    html.SaveToFile(arquivo);
    return arquivo;
}

void TCotacaoEnvio::EnviaEmailFornecedores(TKxClientDataSet* contatos, const QString& arquivo)
{
    struct TApaga {
        QString Arquivo;
        ~TApaga() { QFile::remove(Arquivo); }
    } apaga{arquivo};
    TEmailContactArray lista;
    for (contatos->First(); !contatos->Eof(); contatos->Next()) {
        const QString email = contatos->FieldByName(QStringLiteral("email"))->AsString().trimmed();
        if (!email.isEmpty())
            lista.append({contatos->FieldByName(QStringLiteral("nome"))->AsString().trimmed(), email});
    }
    TfrmEnviarEmail form;
    form.CreateForm();
    form.AddContatos(lista);
    form.AddAnexo(arquivo);
    MostraEmail(form);
}

void TCotacaoEnvio::FormataDadosFornecedor(TKxClientDataSet* dados)
{
    const QList<QPair<QString, QString>> mascaras = {
        {QStringLiteral("FORNECEDOR_CGC"), kMascaraCnpj},
        {QStringLiteral("FORNECEDOR_CEP"), QStringLiteral("AAAAA-AAA;0")},
        {QStringLiteral("FORNECEDOR_TELEFONE"), QStringLiteral("(aa)aaAA-AAAA;0")},
        {QStringLiteral("FORNECEDOR_FAX"), QStringLiteral("(aa)aaAA-AAAA;0")},
        {QStringLiteral("FORNECEDOR_INSCR_ESTAD"), QStringLiteral("aaA.AAA.AAA.AAA;0")},
    };
    for (dados->First(); !dados->Eof(); dados->Next()) {
        dados->Edit();
        for (const auto& [campo, mascara] : mascaras) {
            TKxField* field = dados->FieldByName(campo);
            if (!field->IsNull())
                field->SetAsString(KxFormatMaskText(mascara, field->AsString().trimmed()));
        }
        dados->Post();
    }
    dados->First();
}
