// The QTX code's reads and writes of record fields, from clang's AST.
//
// Usage: qtx_write_scan QTX_SOURCE_DIR BUILD_DIR FILE...
// Each FILE is an entry of BUILD_DIR/compile_commands.json (a source or a
// unity batch of the build); only code spelled in a file under
// QTX_SOURCE_DIR is looked at. One line a finding on standard output,
// tab-separated:
//   F  record field field_record   decl_file:line   a field (field_record:
//                                                   its record type, or -)
//   W  record field kind file:line function         a write of the field
//   R  record field -    file:line function         a read of the field
// Fields are named by the record that declares them, so a write through
// any object of that record (a task's local copy, a reference, the block's
// own record) counts. Kinds of write:
//   assign, compound, incdec    assignments, compound assignments, ++ / --
//   init                        an explicit element of a braced initialiser
//   ref, ptr                    a non-const reference or pointer to the
//                               field bound to a local or passed to a call
//   memcpy                      a byte copy into the field (a record-typed
//                               field: every field of it, see whole)
//   put                         a typed store by the field's offsetof
//   offset                      the field's offsetof taken elsewhere (a
//                               table of offsets that code stores through)
//   whole                       a byte copy into a record-typed field from
//                               something other than a record: every field
//                               of that record type
//   clear                       memset / std::fill / a zeroing put: not a
//                               producer (the value is the cleared start)
// An offsetof handed to a helper of the code's own (a function or a lambda,
// such as a task's accessor of another task's record) counts as what the
// helper does with it: a read when the helper's parameter goes only into
// typed loads (directly or through further such helpers), otherwise an
// offset that may be stored through.
// Whole-record copies (assignment, copy-initialisation, the record
// accessors qtx_rec_get/put and the extension loads and stores) carry a
// record's fields from one place to another and produce none of them; so
// does a byte copy out of the instance block (QtxInstanceBlock) into a
// field: it loads what the block holds.
// Reads are reads however the code reaches the field: a pointer kept in a
// variable (a cast to a byte pointer, a byte loop over it) writes only
// where some use of the variable stores through it, and an offsetof kept
// in a variable or a table of offsets writes only where some use of it
// goes into a store.
// A field of a record that many fields hold alike, a template's
// instantiation (the two-slot buffer QtxSlot2<T>) or a value pair (a
// record of a Slot array and an Idx byte, such as task 3's QtxPairU16), is
// named by the field that holds it, "Holder.field"
// (QtxT2ToT1Status.Tsk2_CycCnt.Slot): a write through one holder counts
// for that holder alone. The accesses of a
// function or a method to such a record passed to it (by reference,
// pointer or value, or as the object of a method) count at each call for
// the holder passed; the accesses to a local copy count for the holders
// it is loaded from (its reads) and stored into (its writes); an access
// whose holder the scan cannot name counts as a read of the template's
// own field (which nothing writes) and produces nothing.
#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/ParentMapContext.h>
#include <clang/AST/RecordLayout.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Tooling/ArgumentsAdjusters.h>
#include <clang/Tooling/CompilationDatabase.h>
#include <clang/Tooling/Tooling.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace clang;

namespace {

std::string g_root;  // QTX source directory, with a trailing slash

// Every reference to a variable in the translation unit: the uses of a
// pointer or an offset that code keeps in a variable or a table.
class RefIndex : public RecursiveASTVisitor<RefIndex> {
 public:
  bool shouldVisitTemplateInstantiations() const { return true; }
  bool VisitDeclRefExpr(DeclRefExpr* e) {
    refs[e->getDecl()->getCanonicalDecl()].push_back(e);
    return true;
  }
  std::map<const Decl*, std::vector<const DeclRefExpr*>> refs;
};

// Names of the calls whose arguments the scan reads by position.
bool is_one_of(const std::string& n, std::initializer_list<const char*> names) {
  for (const char* x : names)
    if (n == x) return true;
  return false;
}

class Scan : public RecursiveASTVisitor<Scan> {
 public:
  Scan(ASTContext& c, const RefIndex& refs) : ctx_(c), sm_(c.getSourceManager()), refs_(refs) {}
  // Templates are read in their instantiations, where every member names
  // its field (the accessors of the layout and the frame are skipped).
  bool shouldVisitTemplateInstantiations() const { return true; }
  bool shouldVisitImplicitCode() const { return false; }

  bool TraverseFunctionDecl(FunctionDecl* f) { return traverse_fn(f, [&] { return RecursiveASTVisitor::TraverseFunctionDecl(f); }); }
  bool TraverseCXXMethodDecl(CXXMethodDecl* f) {
    return traverse_fn(f, [&] { return RecursiveASTVisitor::TraverseCXXMethodDecl(f); });
  }

  bool VisitFieldDecl(FieldDecl* fd) {
    if (!in_root(fd->getLocation())) return true;
    VisitFieldDeclInit(fd);
    const RecordDecl* rd = fd->getParent();
    if (rd->getName().empty()) return true;
    const RecordDecl* held = record_decl_of(fd->getType());
    if (per_holder(held) && !per_holder(rd) && held->isCompleteDefinition()) {
      // A holder of a template's instantiation: its record is named by
      // the holder, and so are the instantiation's fields.
      const std::string h = holder_name(fd);
      std::printf("F\t%s\t%s\t%s\t%s\n", rd->getName().str().c_str(), fd->getName().str().c_str(), h.c_str(),
                  where(fd->getLocation()).c_str());
      for (const FieldDecl* f : held->fields())
        std::printf("F\t%s\t%s\t%s\t%s\n", h.c_str(), f->getName().str().c_str(), record_of(f->getType()).c_str(),
                    where(fd->getLocation()).c_str());
      return true;
    }
    std::printf("F\t%s\t%s\t%s\t%s\n", rd->getName().str().c_str(), fd->getName().str().c_str(),
                record_of(fd->getType()).c_str(), where(fd->getLocation()).c_str());
    return true;
  }

  // Calls that hand a holder of a template's instantiation on (to a
  // function's parameter or as a method's object), and the loads and
  // stores of local copies of such records.
  bool VisitCallExpr(CallExpr* ce) {
    if (!in_root(ce->getExprLoc()) || skipped_fn()) return true;
    const FunctionDecl* f = ce->getDirectCallee();
    const std::string n = callee_name(ce);
    if (const auto* oc = dyn_cast<CXXOperatorCallExpr>(ce)) {
      if (oc->getOperator() == OO_Equal && oc->getNumArgs() == 2 && per_holder(record_decl_of(oc->getArg(0)->getType()))) {
        const Target d = resolve(oc->getArg(0));
        if (d.kind == kLocal) {
          connect_load(d.local, oc->getArg(1));
        } else if (d.kind == kHolder) {
          const Target src = resolve(oc->getArg(1));
          if (src.kind == kLocal) locals_[src.local].stores.insert(d.holder);
        }
        return true;
      }
    }
    if (is_one_of(n, {"qtx_rec_field_put", "qtx_ext_field_put", "qtx_t3coef_put", "qtx_put", "qtx_work_put",
                      "qtx_static_put", "qtx_rec_field_put_statics"}) && ce->getNumArgs() >= 2) {
      const Expr* v = ce->getArg(ce->getNumArgs() - 1);
      if (per_holder(record_decl_of(v->getType()))) {
        const std::string h = holder_from_offset(ce);
        const Target src = resolve(v);
        if (!h.empty() && src.kind == kLocal) locals_[src.local].stores.insert(h);
      }
      return true;
    }
    if (f == nullptr) return true;
    if (const auto* mc = dyn_cast<CXXMemberCallExpr>(ce)) {
      const Expr* obj = mc->getImplicitObjectArgument();
      const auto* md = mc->getMethodDecl();
      if (obj != nullptr && md != nullptr && per_holder(record_decl_of(obj->getType()->isPointerType()
                                                                           ? obj->getType()->getPointeeType()
                                                                           : obj->getType()))) {
        Target t = resolve(obj);
        if (md->isConst()) t.read_only = true;
        analyze_callee(md, md, t, ce);
      }
    }
    unsigned first = 0;
    if (isa<CXXOperatorCallExpr>(ce) && isa<CXXMethodDecl>(f)) first = 1;
    for (unsigned i = first; i < ce->getNumArgs(); ++i) {
      const Expr* a = ce->getArg(i);
      QualType at = a->getType();
      if (at->isPointerType()) at = at->getPointeeType();
      if (!per_holder(record_decl_of(at))) continue;
      const unsigned pi = i - first;
      const FunctionDecl* def = nullptr;
      if (!f->hasBody(def) || def == nullptr || pi >= def->getNumParams()) continue;
      const ParmVarDecl* pv = def->getParamDecl(pi);
      Target t = resolve(a);
      const QualType pt = pv->getType();
      if (!(pt->isReferenceType() && !pt.getNonReferenceType().isConstQualified()) &&
          !(pt->isPointerType() && !pt->getPointeeType().isConstQualified()))
        t.read_only = true;  // a copy or a const view: the callee's writes stay its own
      analyze_callee(def, pv, t, ce);
    }
    return true;
  }

  bool VisitVarDecl(VarDecl* vd) {
    if (!in_root(vd->getLocation()) || skipped_fn() || !vd->hasLocalStorage() || isa<ParmVarDecl>(vd)) return true;
    if (vd->getType()->isReferenceType() || !per_holder(record_decl_of(vd->getType())) || vd->getInit() == nullptr)
      return true;
    connect_load(vd, vd->getInit());
    return true;
  }

  bool VisitMemberExpr(MemberExpr* me) {
    auto* fd = dyn_cast<FieldDecl>(me->getMemberDecl());
    if (fd == nullptr || !in_root(me->getExprLoc()) || skipped_fn()) return true;
    classify(fd, me);
    return true;
  }

  bool VisitOffsetOfExpr(OffsetOfExpr* oe) {
    if (!in_root(oe->getExprLoc()) || skipped_fn()) return true;
    const FieldDecl* fd = nullptr;
    for (unsigned i = 0; i < oe->getNumComponents(); ++i)
      if (oe->getComponent(i).getKind() == OffsetOfNode::Field) fd = oe->getComponent(i).getField();
    if (fd == nullptr || in_static_assert(oe)) return true;
    // The call the offset goes into, through the arithmetic around it.
    const Expr* e = oe;
    const CallExpr* call = nullptr;
    unsigned arg = 0;
    for (int depth = 0; depth < 12 && call == nullptr; ++depth) {
      auto ps = ctx_.getParents(*e);
      if (ps.empty()) break;
      if (const auto* ce = ps[0].get<CallExpr>()) {
        call = ce;
        for (unsigned i = 0; i < ce->getNumArgs(); ++i)
          if (ce->getArg(i)->IgnoreParenImpCasts() == e->IgnoreParenImpCasts() || contains(ce->getArg(i), oe)) arg = i;
        break;
      }
      const Expr* pe = ps[0].get<Expr>();
      if (pe == nullptr) break;
      e = pe;
    }
    const bool rec = !record_of(fd->getType()).empty() && record_of(fd->getType()) != "-";
    std::string n = call != nullptr ? callee_name(call) : "";
    if (n.empty()) {
      // An offset kept in a variable or a table: a write only where a use
      // of it goes into a store.
      const VarDecl* keep = keeper_of(oe);
      if (keep == nullptr || !offset_var_only_read(keep, 0)) emit('W', fd, "offset", oe);
      emit('R', fd, "-", oe);
    } else if (is_one_of(n, {"qtx_rec_field_put", "qtx_ext_field_put", "qtx_t3coef_put", "qtx_put", "qtx_work_put",
                              "qtx_static_put", "qtx_rec_field_put_statics"})) {
      // a typed store of the value's size from the field on
      const Expr* v = call->getArg(call->getNumArgs() - 1);
      // a record of the field's own type stored whole: carried, not produced
      if (!(rec && record_of(v->getType()) == record_of(fd->getType())))
        ranged_write(oe, call->getArg(arg), ctx_.getTypeSizeInChars(v->getType()).getQuantity(), "put", fd, rec);
    } else if (is_getter(n)) {
      if (!rec) emit('R', fd, "-", oe);
    } else if (is_one_of(n, {"memcpy", "memmove"})) {
      if (arg == 0) {
        Expr::EvalResult len;
        if (rec && call->getNumArgs() > 1 && same_record_source(call->getArg(1)->IgnoreParenImpCasts(), fd)) {
          // a record of the field's own type copied whole: carried
        } else if (call->getNumArgs() > 2 && call->getArg(2)->EvaluateAsInt(len, ctx_))
          ranged_write(oe, call->getArg(0), len.Val.getInt().getExtValue(), "memcpy", fd, rec);
        else if (!rec)
          emit('W', fd, "memcpy", oe);
      } else {
        if (!rec) emit('R', fd, "-", oe);
      }
    } else if (is_one_of(n, {"memset"})) {
      emit('W', fd, "clear", oe);
    } else if (offset_use(call, arg, 0) == Use::Read) {
      // a helper of the code's own (a function or a lambda) that only
      // hands the offset on to typed loads: a read
      if (!rec) emit('R', fd, "-", oe);
    } else {
      // an offset handed to other code: it may store or load through it
      emit('W', fd, "offset", oe);
      emit('R', fd, "-", oe);
    }
    return true;
  }

  // A constructor's member initialisers and the fields' default
  // initialisers set the fields they name.
  bool VisitCXXConstructorDecl(CXXConstructorDecl* cd) {
    if (!in_root(cd->getLocation()) || !cd->hasBody()) return true;
    for (const CXXCtorInitializer* ci : cd->inits())
      if (ci->isWritten() && ci->getMember() != nullptr && !is_record(ci->getMember()))
        emit('W', ci->getMember(), "init", ci->getInit());
    return true;
  }
  bool VisitFieldDeclInit(FieldDecl* fd) {
    if (fd->hasInClassInitializer() && in_root(fd->getLocation()) && !is_record(fd) && fd->getInClassInitializer() != nullptr)
      emit('W', fd, "init", fd->getInClassInitializer());
    return true;
  }

  bool VisitInitListExpr(InitListExpr* il) {
    if (!in_root(il->getBeginLoc()) || skipped_fn()) return true;
    // The visitor walks the written (syntactic) form; its semantic form
    // holds one element a field.
    if (!il->isSemanticForm()) il = il->getSemanticForm();
    if (il == nullptr) return true;
    const RecordDecl* rd = il->getType()->getAsRecordDecl();
    if (rd == nullptr || rd->isUnion()) return true;
    unsigned i = 0;
    for (const FieldDecl* fd : rd->fields()) {
      if (i >= il->getNumInits()) break;
      const Expr* x = il->getInit(i++);
      if (x == nullptr || isa<ImplicitValueInitExpr>(x)) continue;
      if (!record_of(fd->getType()).empty() && record_of(fd->getType()) != "-") continue;  // its own list
      emit('W', fd, "init", x);
    }
    return true;
  }

 private:
  template <class F>
  bool traverse_fn(FunctionDecl* f, F base) {
    const std::string saved = fn_;
    const bool saved_skip = skip_;
    std::map<const ValueDecl*, LocalCopy> saved_locals;
    saved_locals.swap(locals_);
    fn_ = f->getNameAsString();
    // The typed accessors of the layout and the frame copy bytes for every
    // record; their callers are what the scan reads.
    const std::string file = sm_.getFilename(sm_.getFileLoc(f->getLocation())).str();
    skip_ = file.size() > 14 && (file.compare(file.size() - 14, 14, "qtx_layout.hpp") == 0 ||
                                 file.compare(file.size() - 13, 13, "qtx_frame.hpp") == 0);
    const bool r = base();
    flush_locals();
    locals_.swap(saved_locals);
    fn_ = saved;
    skip_ = saved_skip;
    return r;
  }
  bool skipped_fn() const { return skip_; }

  // The typed loads by offset of the layout and the frame.
  static bool is_getter(const std::string& n) {
    return is_one_of(n, {"qtx_rec_field_get", "qtx_ext_field_get", "qtx_t3coef_get", "qtx_get", "qtx_work_get",
                         "qtx_static_get", "qtx_field_get"});
  }

  // What a call does with the offset in its argument `arg`: Read when the
  // callee is one of the typed loads, or a function or lambda with a body
  // whose parameter goes, through sums and casts only, into calls that
  // read (followed a few calls deep); Other for anything else (a store, a
  // byte copy, a callee without a body, the offset kept or returned).
  enum class Use { Read, Other };
  Use offset_use(const CallExpr* call, unsigned arg, int depth) {
    const std::string n = callee_name(call);
    if (is_getter(n)) return Use::Read;
    const FunctionDecl* f = call->getDirectCallee();
    if (f == nullptr || depth > 4) return Use::Other;
    unsigned pi = arg;
    if (isa<CXXOperatorCallExpr>(call) && isa<CXXMethodDecl>(f)) {
      if (pi == 0) return Use::Other;  // the object itself
      --pi;
    }
    const FunctionDecl* def = nullptr;
    if (!f->hasBody(def) || def == nullptr || pi >= def->getNumParams()) return Use::Other;
    const ParmVarDecl* p = def->getParamDecl(pi);
    std::vector<const DeclRefExpr*> refs;
    refs_to(def->getBody(), p, refs);
    for (const DeclRefExpr* r : refs) {
      const Expr* e = r;
      const CallExpr* into = nullptr;
      for (int k = 0; k < 12 && into == nullptr; ++k) {
        auto ps = ctx_.getParents(*e);
        if (ps.empty()) return Use::Other;
        if (const auto* ce = ps[0].get<CallExpr>()) {
          into = ce;
          break;
        }
        const Expr* pe = ps[0].get<Expr>();
        if (pe == nullptr) return Use::Other;
        if (const auto* bo = dyn_cast<BinaryOperator>(pe)) {
          if (!bo->isAdditiveOp()) return Use::Other;
        } else if (!isa<ImplicitCastExpr>(pe) && !isa<ParenExpr>(pe) && !isa<CStyleCastExpr>(pe) &&
                   !isa<CXXStaticCastExpr>(pe) && !isa<CXXFunctionalCastExpr>(pe)) {
          return Use::Other;
        }
        e = pe;
      }
      if (into == nullptr) return Use::Other;
      unsigned a = into->getNumArgs();
      for (unsigned i = 0; i < into->getNumArgs(); ++i)
        if (contains(into->getArg(i), r)) a = i;
      if (a == into->getNumArgs() || offset_use(into, a, depth + 1) != Use::Read) return Use::Other;
    }
    return Use::Read;
  }
  static void refs_to(const Stmt* s, const ParmVarDecl* p, std::vector<const DeclRefExpr*>& out) {
    if (s == nullptr) return;
    if (const auto* dr = dyn_cast<DeclRefExpr>(s))
      if (dr->getDecl() == p) out.push_back(dr);
    for (const Stmt* c : s->children()) refs_to(c, p, out);
  }

  // A store of `size` bytes at an offsetof within its record (plus an
  // index of a counted loop: offsetof(R, F) + k, k < N): every field of the
  // record that the bytes meet is written.
  void ranged_write(const OffsetOfExpr* oe, const Expr* arg, int64_t size, const char* kind, const FieldDecl* fd,
                    bool rec) {
    Expr::EvalResult r;
    const RecordDecl* base = oe->getTypeSourceInfo()->getType()->getAsRecordDecl();
    if (base == nullptr || !oe->EvaluateAsInt(r, ctx_) || size <= 0) {
      if (!rec) emit('W', fd, kind, oe);
      return;
    }
    int64_t lo = r.Val.getInt().getExtValue();
    int64_t span = size;
    // the loop index added to the offset
    const VarDecl* var = nullptr;
    int64_t stride = 1;
    find_index(arg, oe, var, stride);
    if (var != nullptr) {
      int64_t n = 0;
      if (!loop_count(arg, var, n)) {
        std::printf("U\t%s\t%s\tindexed store of unknown extent\t%s\t%s\n", fd->getParent()->getName().str().c_str(),
                    fd->getName().str().c_str(), where(oe->getExprLoc()).c_str(), fn_.c_str());
        if (!rec) emit('W', fd, kind, oe);
        return;
      }
      span = stride * (n - 1) + size;
    }
    std::vector<Leaf> ls;
    leaves_of(base, 0, ls, "");
    for (const Leaf& l : ls)
      if (l.off < lo + span && lo < l.off + l.size) emit('W', l.fd, kind, oe, l.holder.empty() ? nullptr : &l.holder);
  }
  // A leaf field of a record at its offset; a field of a template's
  // instantiation with the name of its holder.
  struct Leaf {
    const FieldDecl* fd;
    int64_t off, size;
    std::string holder;
  };
  void leaves_of(const RecordDecl* rd, int64_t at, std::vector<Leaf>& out, const std::string& holder) {
    if (rd->isInvalidDecl() || !rd->isCompleteDefinition()) return;
    const ASTRecordLayout& lay = ctx_.getASTRecordLayout(rd);
    unsigned i = 0;
    for (const FieldDecl* f : rd->fields()) {
      const int64_t off = at + static_cast<int64_t>(lay.getFieldOffset(i++) / 8);
      QualType t = f->getType();
      int64_t count = 1;
      while (const ConstantArrayType* a = ctx_.getAsConstantArrayType(t)) {
        count *= static_cast<int64_t>(a->getSize().getZExtValue());
        t = a->getElementType();
      }
      if (const RecordDecl* sub = t->getAsRecordDecl()) {
        const int64_t es = ctx_.getTypeSizeInChars(t).getQuantity();
        const std::string h = per_holder(sub) && !per_holder(rd) ? holder_name(f) : holder;
        for (int64_t k = 0; k < count; ++k) leaves_of(sub, off + k * es, out, h);
      } else {
        out.push_back({f, off, ctx_.getTypeSizeInChars(f->getType()).getQuantity(), holder});
      }
    }
  }
  // A term `k` or `k * c` of the offset's sum that names a variable.
  void find_index(const Expr* e, const Expr* skip, const VarDecl*& var, int64_t& stride) {
    e = e->IgnoreParenImpCasts();
    if (e == skip) return;
    if (const auto* bo = dyn_cast<BinaryOperator>(e)) {
      if (bo->getOpcode() == BO_Add) {
        find_index(bo->getLHS(), skip, var, stride);
        find_index(bo->getRHS(), skip, var, stride);
        return;
      }
      if (bo->getOpcode() == BO_Mul) {
        Expr::EvalResult c;
        const Expr* l = bo->getLHS()->IgnoreParenImpCasts();
        const Expr* r = bo->getRHS()->IgnoreParenImpCasts();
        if (r->EvaluateAsInt(c, ctx_)) {
          const VarDecl* v = nullptr;
          int64_t s = 1;
          find_index(l, skip, v, s);
          if (v != nullptr) var = v, stride = s * c.Val.getInt().getExtValue();
        } else if (l->EvaluateAsInt(c, ctx_)) {
          const VarDecl* v = nullptr;
          int64_t s = 1;
          find_index(r, skip, v, s);
          if (v != nullptr) var = v, stride = s * c.Val.getInt().getExtValue();
        }
        return;
      }
    }
    if (const auto* dr = dyn_cast<DeclRefExpr>(e)) {
      Expr::EvalResult c;
      if (const auto* v = dyn_cast<VarDecl>(dr->getDecl()))
        if (!e->EvaluateAsInt(c, ctx_) && v->getType()->isIntegerType()) var = v, stride = 1;
    }
  }
  // The count of a loop `for (k = 0; k < N; ...)` around e over k.
  bool loop_count(const Expr* e, const VarDecl* var, int64_t& n) {
    DynTypedNode node = DynTypedNode::create(*e);
    for (int depth = 0; depth < 30; ++depth) {
      auto ps = ctx_.getParents(node);
      if (ps.empty()) return false;
      if (const auto* fs = ps[0].get<ForStmt>()) {
        const auto* c = dyn_cast_or_null<BinaryOperator>(fs->getCond());
        if (c != nullptr) {
          const auto* l = dyn_cast<DeclRefExpr>(c->getLHS()->IgnoreParenImpCasts());
          Expr::EvalResult r;
          if (l != nullptr && l->getDecl() == var && c->getRHS()->EvaluateAsInt(r, ctx_)) {
            const int64_t v = r.Val.getInt().getExtValue();
            if (c->getOpcode() == BO_LT) n = v;
            else if (c->getOpcode() == BO_LE) n = v + 1;
            else return false;
            return n > 0;
          }
        }
      }
      if (ps[0].get<FunctionDecl>() != nullptr) return false;
      node = ps[0];
    }
    return false;
  }

  // A layout check (static_assert) names offsets and reads nothing.
  bool in_static_assert(const Expr* e) {
    DynTypedNode n = DynTypedNode::create(*e);
    for (int depth = 0; depth < 40; ++depth) {
      auto ps = ctx_.getParents(n);
      if (ps.empty()) return false;
      if (ps[0].get<StaticAssertDecl>() != nullptr) return true;
      if (ps[0].get<FunctionDecl>() != nullptr) return false;
      n = ps[0];
    }
    return false;
  }

  static bool contains(const Stmt* s, const Stmt* x) {
    if (s == x) return true;
    for (const Stmt* c : s->children())
      if (c != nullptr && contains(c, x)) return true;
    return false;
  }

  static std::string callee_name(const CallExpr* c) {
    if (const FunctionDecl* f = c->getDirectCallee()) return f->getNameAsString();
    if (const auto* ule = dyn_cast<UnresolvedLookupExpr>(c->getCallee()->IgnoreParenImpCasts()))
      return ule->getName().getAsString();
    return "";
  }

  // The record type of a field's type (through arrays), "-" for none.
  static std::string record_of(QualType t) {
    const Type* ty = t.getTypePtr();
    while (const ArrayType* at = ty->getAsArrayTypeUnsafe()) ty = at->getElementType().getTypePtr();
    if (const RecordDecl* rd = ty->getAsRecordDecl()) return rd->getName().str();
    return "-";
  }
  static bool is_record(const FieldDecl* fd) { return record_of(fd->getType()) != "-"; }

  bool in_root(SourceLocation loc) const {
    if (loc.isInvalid()) return false;
    const std::string f = sm_.getFilename(sm_.getFileLoc(loc)).str();
    return f.compare(0, g_root.size(), g_root) == 0;
  }
  std::string where(SourceLocation loc) const {
    const SourceLocation l = sm_.getFileLoc(loc);
    std::string f = sm_.getFilename(l).str();
    if (f.compare(0, g_root.size(), g_root) == 0) f = f.substr(g_root.size());
    return f + ":" + std::to_string(sm_.getSpellingLineNumber(l));
  }

  // The type that element e of a braced list initialises: the array's
  // element type or the record's field at e's place.
  QualType init_target(const InitListExpr* il, const Expr* e) {
    const InitListExpr* syn = il->isSyntacticForm() ? il : il->getSyntacticForm();
    if (syn == nullptr) syn = il;
    unsigned idx = 0;
    bool found = false;
    for (unsigned i = 0; i < syn->getNumInits(); ++i)
      if (syn->getInit(i) != nullptr && syn->getInit(i)->IgnoreParenImpCasts() == e->IgnoreParenImpCasts()) {
        idx = i;
        found = true;
      }
    if (!found) return QualType();
    const QualType lt = il->getType();
    if (const ArrayType* at = lt->getAsArrayTypeUnsafe()) return at->getElementType();
    if (const RecordDecl* rd = lt->getAsRecordDecl()) {
      unsigned i = 0;
      for (const FieldDecl* f : rd->fields())
        if (i++ == idx) return f->getType();
    }
    return QualType();
  }

  void emit(char what, const FieldDecl* fd, const char* kind, const Expr* at, const std::string* holder = nullptr) {
    const RecordDecl* rd = fd->getParent();
    if (rd->getName().empty()) return;
    // A record-typed field is carried whole; its own fields are what count
    // (a byte copy into it from elsewhere writes them all: "whole").
    if (is_record(fd) && std::string(kind) != "whole") return;
    std::string rec = rd->getName().str();
    if (holder != nullptr) {
      rec = *holder;
    } else if (per_holder(rd)) {
      Target t;
      if (const auto* me = dyn_cast_or_null<MemberExpr>(at); me != nullptr && me->getMemberDecl() == fd)
        t = resolve(me->getBase());
      else if (const auto* oe = dyn_cast_or_null<OffsetOfExpr>(at))
        t = holder_in_offsetof(oe, fd);
      if (t.kind == kDropped) return;
      if (what == 'W' && t.read_only) return;
      if (t.kind == kLocal) {
        locals_[t.local].acc.push_back({what, fd->getName().str(), kind, sub_ ? call_where_ : where(at->getExprLoc()), fn_});
        return;
      }
      if (t.kind == kUnknown && what == 'W') return;
      if (t.kind == kHolder) rec = t.holder;
    } else if (sub_) {
      return;  // a callee looked at for a holder: its other accesses count on its own
    }
    // inside a callee, the call that hands the holder on is the place
    std::printf("%c\t%s\t%s\t%s\t%s\t%s\n", what, rec.c_str(), fd->getName().str().c_str(), kind,
                sub_ ? call_where_.c_str() : where(at->getExprLoc()).c_str(), fn_.empty() ? "-" : fn_.c_str());
  }

  // ---- holders of a template's instantiation ----
  static bool per_holder(const RecordDecl* rd) {
    if (rd == nullptr) return false;
    if (isa<ClassTemplateSpecializationDecl>(rd)) return true;
    if (is_value_pair(rd)) return true;
    const auto* cr = dyn_cast<CXXRecordDecl>(rd);
    return cr != nullptr && cr->getDescribedClassTemplate() != nullptr;  // the template's own pattern
  }
  // A value pair of the rate-transition discipline: a record of a Slot
  // array and an Idx byte (task 3's pair records; the template QtxSlot2).
  static bool is_value_pair(const RecordDecl* rd) {
    if (!rd->isCompleteDefinition()) return false;
    bool slot = false, idx = false;
    for (const FieldDecl* f : rd->fields()) {
      if (f->getName() == "Slot" && f->getType()->isArrayType()) slot = true;
      if (f->getName() == "Idx") idx = true;
    }
    return slot && idx;
  }
  static const RecordDecl* record_decl_of(QualType t) {
    if (t.isNull()) return nullptr;
    const Type* ty = t.getNonReferenceType().getTypePtr();
    while (const ArrayType* at = ty->getAsArrayTypeUnsafe()) ty = at->getElementType().getTypePtr();
    return ty->getAsRecordDecl();
  }
  static std::string holder_name(const FieldDecl* h) { return h->getParent()->getName().str() + "." + h->getName().str(); }

  // Where an access to a template's field goes: a named holder, a local
  // copy, dropped (a parameter or the object of a function looked at on
  // its own: its calls account for it) or unknown.
  enum TargetKind { kUnknown, kHolder, kLocal, kDropped };
  struct Target {
    TargetKind kind = kUnknown;
    std::string holder;
    const ValueDecl* local = nullptr;
    bool read_only = false;  // a copy or a const view: writes do not reach the holder
  };
  Target resolve(const Expr* e, int depth = 0) {
    Target t;
    if (e == nullptr || depth > 8) return t;
    e = e->IgnoreParenImpCasts();
    for (;;) {
      if (const auto* as = dyn_cast<ArraySubscriptExpr>(e)) {
        e = as->getBase()->IgnoreParenImpCasts();
      } else if (const auto* uo = dyn_cast<UnaryOperator>(e);
                 uo != nullptr && (uo->getOpcode() == UO_AddrOf || uo->getOpcode() == UO_Deref)) {
        e = uo->getSubExpr()->IgnoreParenImpCasts();
      } else if (const auto* mt = dyn_cast<MaterializeTemporaryExpr>(e)) {
        e = mt->getSubExpr()->IgnoreParenImpCasts();
      } else if (const auto* cc = dyn_cast<CXXConstructExpr>(e); cc != nullptr && cc->getNumArgs() == 1) {
        e = cc->getArg(0)->IgnoreParenImpCasts();
      } else {
        break;
      }
    }
    if (const auto* ce = dyn_cast<CallExpr>(e)) {
      // a typed load of the holder by its offset: a copy of it
      if (is_getter(callee_name(ce)) || callee_name(ce) == "qtx_rec_field_get") {
        const std::string h = holder_from_offset(ce);
        if (!h.empty()) {
          t.kind = kHolder;
          t.holder = h;
          t.read_only = true;
        }
      }
      return t;
    }
    if (const auto* me = dyn_cast<MemberExpr>(e)) {
      const auto* h = dyn_cast<FieldDecl>(me->getMemberDecl());
      if (h != nullptr && !per_holder(h->getParent())) {
        t.kind = kHolder;
        t.holder = holder_name(h);
      }
      return t;
    }
    if (isa<CXXThisExpr>(e)) {
      for (auto it = bind_.rbegin(); it != bind_.rend(); ++it)
        if (isa<CXXMethodDecl>(it->first)) return it->second;
      t.kind = kDropped;
      return t;
    }
    if (const auto* dr = dyn_cast<DeclRefExpr>(e)) {
      if (const auto* pv = dyn_cast<ParmVarDecl>(dr->getDecl())) {
        for (auto it = bind_.rbegin(); it != bind_.rend(); ++it)
          if (it->first == pv) return it->second;
        t.kind = kDropped;
        return t;
      }
      if (const auto* vd = dyn_cast<VarDecl>(dr->getDecl())) {
        if ((vd->getType()->isReferenceType() || vd->getType()->isPointerType()) && vd->getInit() != nullptr)
          return resolve(vd->getInit(), depth + 1);
        if (vd->hasLocalStorage() && !vd->getType()->isPointerType()) {
          t.kind = kLocal;
          t.local = vd;
        }
      }
    }
    return t;
  }
  // The holder an offsetof names for the field fd: the field before it.
  Target holder_in_offsetof(const OffsetOfExpr* oe, const FieldDecl* fd) {
    Target t;
    const FieldDecl* prev = nullptr;
    for (unsigned i = 0; i < oe->getNumComponents(); ++i) {
      if (oe->getComponent(i).getKind() != OffsetOfNode::Field) continue;
      const FieldDecl* c = oe->getComponent(i).getField();
      if (c == fd) break;
      prev = c;
    }
    if (prev != nullptr && !per_holder(prev->getParent())) {
      t.kind = kHolder;
      t.holder = holder_name(prev);
    }
    return t;
  }
  // The holder that a typed load or store by offset reaches: the offsetof
  // in its arguments (directly or through a variable that keeps it).
  std::string holder_from_offset(const CallExpr* ce) {
    for (unsigned i = 0; i < ce->getNumArgs(); ++i) {
      const OffsetOfExpr* oe = find_offsetof(ce->getArg(i), 0);
      if (oe == nullptr) continue;
      const FieldDecl* last = nullptr;
      for (unsigned k = 0; k < oe->getNumComponents(); ++k)
        if (oe->getComponent(k).getKind() == OffsetOfNode::Field) last = oe->getComponent(k).getField();
      if (last != nullptr && per_holder(record_decl_of(last->getType())) && !per_holder(last->getParent()))
        return holder_name(last);
    }
    return "";
  }
  const OffsetOfExpr* find_offsetof(const Stmt* s, int depth) {
    if (s == nullptr || depth > 4) return nullptr;
    if (const auto* oe = dyn_cast<OffsetOfExpr>(s)) return oe;
    if (const auto* dr = dyn_cast<DeclRefExpr>(s))
      if (const auto* vd = dyn_cast<VarDecl>(dr->getDecl()))
        if (vd->getType()->isIntegerType() && vd->getInit() != nullptr) return find_offsetof(vd->getInit(), depth + 1);
    for (const Stmt* c : s->children())
      if (const OffsetOfExpr* r = find_offsetof(c, depth)) return r;
    return nullptr;
  }
  // A local copy initialised or assigned from src: a load of src's holder.
  void connect_load(const ValueDecl* local, const Expr* src) {
    const Expr* e = src->IgnoreImplicit();
    if (const auto* cc = dyn_cast<CXXConstructExpr>(e); cc != nullptr && cc->getNumArgs() == 1)
      e = cc->getArg(0)->IgnoreImplicit();
    if (const auto* ce = dyn_cast<CallExpr>(e)) {
      if (is_getter(callee_name(ce)) || callee_name(ce) == "qtx_rec_field_get") {
        const std::string h = holder_from_offset(ce);
        if (!h.empty()) locals_[local].loads.insert(h);
      }
      return;
    }
    const Target s = resolve(e);
    if (s.kind == kHolder) locals_[local].loads.insert(s.holder);
  }
  // A function or method that gets a holder: its accesses to the
  // parameter (or its object) count for that holder.
  void analyze_callee(const FunctionDecl* f, const Decl* key, const Target& t, const Expr* call) {
    const FunctionDecl* def = nullptr;
    if (t.kind == kDropped || depth_ > 6 || !f->hasBody(def) || def == nullptr || def->getBody() == nullptr) return;
    bind_.push_back({key, t});
    const bool saved_sub = sub_;
    const std::string saved_fn = fn_;
    if (!sub_) call_where_ = where(call->getExprLoc());
    sub_ = true;
    ++depth_;
    TraverseStmt(def->getBody());
    --depth_;
    fn_ = saved_fn;
    sub_ = saved_sub;
    bind_.pop_back();
  }
  // The accesses to a function's local copies, for the holders each is
  // loaded from (its reads) and stored into (its writes).
  struct LocalAccess {
    char what;
    std::string field, kind, where, fn;
  };
  struct LocalCopy {
    std::vector<LocalAccess> acc;
    std::set<std::string> loads, stores;
  };
  void flush_locals() {
    for (const auto& [var, c] : locals_)
      for (const LocalAccess& a : c.acc)
        for (const std::string& h : a.what == 'W' ? c.stores : c.loads)
          std::printf("%c\t%s\t%s\t%s\t%s\t%s\n", a.what, h.c_str(), a.field.c_str(), a.kind.c_str(), a.where.c_str(),
                      a.fn.empty() ? "-" : a.fn.c_str());
    locals_.clear();
  }

  const Expr* parent_expr(const Expr* e, const Stmt** stmt = nullptr, const Decl** decl = nullptr) {
    auto ps = ctx_.getParents(*e);
    if (ps.empty()) return nullptr;
    if (stmt != nullptr) *stmt = ps[0].get<Stmt>();
    if (decl != nullptr) *decl = ps[0].get<Decl>();
    return ps[0].get<Expr>();
  }

  // What the code does with a pointer to (or an array decay of) the field
  // at e: a write when it goes where a non-const pointer goes.
  void pointer_use(const FieldDecl* fd, const Expr* e, const Expr* at) {
    for (int depth = 0; depth < 8; ++depth) {
      const Decl* d = nullptr;
      const Expr* p = parent_expr(e, nullptr, &d);
      if (p == nullptr) {
        if (const auto* vd = dyn_cast_or_null<VarDecl>(d)) {
          const QualType t = vd->getType();
          const bool cst = t->isPointerType() && t->getPointeeType().isConstQualified();
          // A pointer kept in a variable writes only where a use of the
          // variable stores through it (a byte loop over it reaches the
          // fields its count covers).
          int64_t extent = 0;
          const bool wr = !cst && pointer_var_writes(vd, extent, 0);
          emit(wr ? 'W' : 'R', fd, wr ? "ptr" : "-", at);
          if (wr) emit('R', fd, "-", at);
          const RecordDecl* rd = fd->getParent();
          if (extent > 0 && !is_record(fd) && rd->isCompleteDefinition() && !rd->isUnion()) {
            const ASTRecordLayout& lay = ctx_.getASTRecordLayout(rd);
            const int64_t lo = static_cast<int64_t>(lay.getFieldOffset(fd->getFieldIndex()) / 8);
            for (const FieldDecl* f : rd->fields()) {
              const int64_t fo = static_cast<int64_t>(lay.getFieldOffset(f->getFieldIndex()) / 8);
              if (f == fd || fo <= lo || fo >= lo + extent || is_record(f)) continue;
              emit(wr ? 'W' : 'R', f, wr ? "ptr" : "-", at);
              if (wr) emit('R', f, "-", at);
            }
          }
          return;
        }
        emit('R', fd, "-", at);
        return;
      }
      if (isa<ParenExpr>(p) || isa<ImplicitCastExpr>(p) || isa<CStyleCastExpr>(p) || isa<CXXReinterpretCastExpr>(p) ||
          isa<CXXStaticCastExpr>(p) || isa<CXXConstCastExpr>(p)) {
        // A cast to a pointer to const is a read; the cast itself goes on.
        if (const auto* ce = dyn_cast<CastExpr>(p)) {
          if (ce->getType()->isPointerType() && ce->getType()->getPointeeType().isConstQualified() &&
              !ce->getType()->getPointeeType()->isVoidType()) {
            emit('R', fd, "-", at);
            return;
          }
        }
        e = p;
        continue;
      }
      if (const auto* bo = dyn_cast<BinaryOperator>(p)) {
        if (bo->isAdditiveOp()) {
          e = p;
          continue;
        }
        emit('R', fd, "-", at);
        return;
      }
      if (const auto* ce = dyn_cast<CallExpr>(p)) {
        call_arg(fd, ce, e, at, true);
        return;
      }
      if (isa<InitListExpr>(p)) {
        // an element of a table of pointers: non-const ones write
        const QualType t = e->getType();
        const bool cst = t->isPointerType() && t->getPointeeType().isConstQualified();
        emit(cst ? 'R' : 'W', fd, cst ? "-" : "ptr", at);
        if (!cst) emit('R', fd, "-", at);
        return;
      }
      if (isa<ArraySubscriptExpr>(p) || isa<UnaryOperator>(p)) {
        // *(&x.F) or (&x.F)[i]: the element's own use decides; with the
        // index of a counted loop, (&x.F)[k], k < N, reaches the fields
        // after F that its N elements cover.
        const Expr* q = p;
        lvalue_use(fd, q, at);
        if (const auto* as = dyn_cast<ArraySubscriptExpr>(p)) {
          const VarDecl* var = nullptr;
          int64_t stride = 1, n = 0;
          find_index(as->getIdx(), nullptr, var, stride);
          const RecordDecl* rd = fd->getParent();
          if (var != nullptr && stride == 1 && loop_count(as, var, n) && n > 1 && rd->isCompleteDefinition()) {
            const ASTRecordLayout& lay = ctx_.getASTRecordLayout(rd);
            const int64_t es = ctx_.getTypeSizeInChars(as->getType()).getQuantity();
            const int64_t lo = static_cast<int64_t>(lay.getFieldOffset(fd->getFieldIndex()) / 8);
            for (const FieldDecl* f : rd->fields()) {
              const int64_t fo = static_cast<int64_t>(lay.getFieldOffset(f->getFieldIndex()) / 8);
              if (f != fd && fo > lo && fo < lo + n * es && !is_record(f)) lvalue_use(f, q, at);
            }
          }
        }
        return;
      }
      emit('R', fd, "-", at);
      return;
    }
    emit('R', fd, "-", at);
  }

  // A field (or its pointer) as argument of a call.
  void call_arg(const FieldDecl* fd, const CallExpr* ce, const Expr* e, const Expr* at, bool pointer) {
    unsigned idx = 0;
    bool found = false;
    for (unsigned i = 0; i < ce->getNumArgs(); ++i)
      if (ce->getArg(i) == e || ce->getArg(i)->IgnoreParenImpCasts() == e->IgnoreParenImpCasts()) {
        idx = i;
        found = true;
      }
    const std::string n = callee_name(ce);
    if (!found || (is_record(fd) && !is_one_of(n, {"memcpy", "memmove", "memset", "begin", "end", "data", "fill",
                                                      "fill_n", "copy", "copy_n"}))) {
      // a record-typed field handed on whole: the callee's own accesses
      // of its fields count
      if (!is_record(fd)) emit('R', fd, "-", at);
      return;
    }
    if (is_one_of(n, {"memcpy", "memmove"})) {
      if (idx == 0) {
        if (is_record(fd)) {
          // a copy into a record-typed field: from a record of its type it
          // carries fields, from anything else it writes every one
          const Expr* src = ce->getNumArgs() > 1 ? ce->getArg(1)->IgnoreParenImpCasts() : nullptr;
          if (src != nullptr && !same_record_source(src, fd) && !from_block(src)) emit('W', fd, "whole", at);
        } else if (ce->getNumArgs() > 1 && from_block(ce->getArg(1))) {
          // a byte copy out of the instance block: a load of what it holds
        } else {
          emit('W', fd, "memcpy", at);
        }
      } else {
        emit('R', fd, "-", at);
      }
      return;
    }
    if (is_one_of(n, {"memset"})) {
      emit('W', fd, "clear", at);
      return;
    }
    if (is_one_of(n, {"begin", "end", "data"})) {
      // std::begin(x.F) in std::fill / std::copy: the outer call decides
      const Expr* p = parent_expr(ce);
      while (p != nullptr && (isa<ImplicitCastExpr>(p) || isa<ParenExpr>(p) || isa<MaterializeTemporaryExpr>(p) ||
                              isa<CXXBindTemporaryExpr>(p)))
        p = parent_expr(p);
      if (const auto* outer = dyn_cast_or_null<CallExpr>(p)) {
        const std::string on = callee_name(outer);
        if (is_one_of(on, {"fill", "fill_n"})) {
          emit('W', fd, "clear", at);
          return;
        }
        if (is_one_of(on, {"copy", "copy_n", "copy_backward", "transform"})) {
          unsigned k = 0;
          for (unsigned i = 0; i < outer->getNumArgs(); ++i)
            if (contains(outer->getArg(i), ce)) k = i;
          if (k + 1 == outer->getNumArgs()) emit('W', fd, "memcpy", at);
          else emit('R', fd, "-", at);
          return;
        }
        call_arg(fd, outer, ce, at, true);
        return;
      }
      emit('R', fd, "-", at);
      return;
    }
    if (is_one_of(n, {"fill", "fill_n"})) {
      emit(idx == 0 ? 'W' : 'R', fd, idx == 0 ? "clear" : "-", at);
      return;
    }
    if (is_one_of(n, {"copy", "copy_n"})) {
      if (idx + 1 == ce->getNumArgs()) emit('W', fd, "memcpy", at);
      else emit('R', fd, "-", at);
      return;
    }
    // The parameter's type: a reference or pointer to non-const writes.
    QualType pt;
    if (const FunctionDecl* f = ce->getDirectCallee()) {
      unsigned pi = idx;
      if (isa<CXXOperatorCallExpr>(ce) && isa<CXXMethodDecl>(f)) {
        if (pi == 0) {  // the object of a member operator
          emit('R', fd, "-", at);
          return;
        }
        --pi;
      }
      if (pi < f->getNumParams()) pt = f->getParamDecl(pi)->getType();
    }
    if (pt.isNull()) {
      emit('R', fd, "-", at);
      return;
    }
    const bool wr = (pt->isReferenceType() && !pt.getNonReferenceType().isConstQualified()) ||
                    (pointer && pt->isPointerType() && !pt->getPointeeType().isConstQualified());
    if (wr && !is_record(fd)) {
      emit('W', fd, pt->isReferenceType() ? "ref" : "ptr", at);
      emit('R', fd, "-", at);
    } else if (!is_record(fd)) {
      emit('R', fd, "-", at);
    }
  }

  // The bytes of the instance block: an expression that reaches its byte
  // areas (a byte-array member of QtxInstanceBlock, where the records are
  // kept, or a pointer to the block itself); its typed members (the
  // parameters) are fields like any other.
  static bool names_block(QualType t) {
    if (t.isNull()) return false;
    if (t->isPointerType()) t = t->getPointeeType();
    const RecordDecl* rd = t.getNonReferenceType()->getAsRecordDecl();
    return rd != nullptr && rd->getName() == "QtxInstanceBlock";
  }
  static bool from_block(const Stmt* s) {
    if (s == nullptr) return false;
    if (const auto* me = dyn_cast<MemberExpr>(s))
      if (names_block(me->getBase()->getType())) {
        const ArrayType* at = me->getType()->getAsArrayTypeUnsafe();
        return at != nullptr && at->getElementType()->isCharType();
      }
    if (const auto* dr = dyn_cast<DeclRefExpr>(s))
      if (names_block(dr->getType())) return true;
    for (const Stmt* c : s->children())
      if (from_block(c)) return true;
    return false;
  }

  // Whether some use of a pointer variable stores through it; extent: the
  // bytes a counted loop's index reaches through it (0: one element).
  bool pointer_var_writes(const VarDecl* v, int64_t& extent, int depth) {
    if (depth > 3 || v->hasGlobalStorage()) return true;
    const auto it = refs_.refs.find(v->getCanonicalDecl());
    if (it == refs_.refs.end()) return false;
    for (const DeclRefExpr* r : it->second) {
      const Expr* e = r;
      for (int k = 0; k < 12; ++k) {
        const Decl* d = nullptr;
        const Expr* p = parent_expr(e, nullptr, &d);
        if (p == nullptr) {
          // the pointer copied into another variable: that one's uses
          if (const auto* vd = dyn_cast_or_null<VarDecl>(d)) {
            const QualType t = vd->getType();
            if (t->isPointerType() && t->getPointeeType().isConstQualified()) break;
            if (t->isPointerType() && !pointer_var_writes(vd, extent, depth + 1)) break;
          }
          return true;
        }
        if (isa<ParenExpr>(p) || isa<ImplicitCastExpr>(p)) {
          e = p;
          continue;
        }
        if (const auto* ce = dyn_cast<CastExpr>(p)) {
          if (ce->getType()->isPointerType() && ce->getType()->getPointeeType().isConstQualified()) break;
          e = p;
          continue;
        }
        if (const auto* bo = dyn_cast<BinaryOperator>(p)) {
          if (bo->isAdditiveOp()) {
            e = p;
            continue;
          }
          if (bo->isComparisonOp()) break;
          if (bo->isAssignmentOp() && bo->getLHS()->IgnoreParens() == e->IgnoreParens()) break;  // the pointer reset
          return true;
        }
        if (const auto* as = dyn_cast<ArraySubscriptExpr>(p)) {
          if (!contains(as->getBase(), e)) break;  // used as an index
          const VarDecl* var = nullptr;
          int64_t stride = 1, n = 0;
          find_index(as->getIdx(), nullptr, var, stride);
          if (var != nullptr && stride == 1 && loop_count(as, var, n) && n > 1)
            extent = std::max<int64_t>(extent, n * ctx_.getTypeSizeInChars(as->getType()).getQuantity());
          if (element_written(as)) return true;
          break;
        }
        if (const auto* uo = dyn_cast<UnaryOperator>(p)) {
          if (uo->getOpcode() == UO_Deref) {
            if (element_written(uo)) return true;
            break;
          }
          if (uo->isIncrementDecrementOp()) break;  // the pointer moved
          return true;
        }
        if (const auto* ce = dyn_cast<CallExpr>(p)) {
          const std::string n = callee_name(ce);
          unsigned idx = ce->getNumArgs();
          for (unsigned i = 0; i < ce->getNumArgs(); ++i)
            if (contains(ce->getArg(i), e)) idx = i;
          if (is_one_of(n, {"memcpy", "memmove"}) && idx == 1) break;
          if (const FunctionDecl* f = ce->getDirectCallee(); f != nullptr && idx < f->getNumParams() &&
                                                            !isa<CXXOperatorCallExpr>(ce)) {
            const QualType pt = f->getParamDecl(idx)->getType();
            if (pt->isPointerType() && pt->getPointeeType().isConstQualified()) break;
          }
          return true;
        }
        return true;
      }
    }
    return false;
  }
  // Whether an element reached through a pointer (*p, p[k]) is stored to.
  bool element_written(const Expr* x) {
    const Expr* e = x;
    for (int k = 0; k < 10; ++k) {
      const Expr* p = parent_expr(e);
      if (p == nullptr) {
        const Decl* d = nullptr;
        parent_expr(e, nullptr, &d);
        if (const auto* vd = dyn_cast_or_null<VarDecl>(d))
          return vd->getType()->isReferenceType() && !vd->getType().getNonReferenceType().isConstQualified();
        return false;
      }
      if (isa<ParenExpr>(p)) {
        e = p;
        continue;
      }
      if (const auto* ic = dyn_cast<ImplicitCastExpr>(p)) {
        if (ic->getCastKind() == CK_LValueToRValue) return false;
        if (ic->getCastKind() == CK_NoOp) {
          e = p;
          continue;
        }
        return true;
      }
      if (const auto* bo = dyn_cast<BinaryOperator>(p))
        return bo->isAssignmentOp() && bo->getLHS()->IgnoreParens() == e->IgnoreParens();
      if (const auto* uo = dyn_cast<UnaryOperator>(p)) return uo->isIncrementDecrementOp() || uo->getOpcode() == UO_AddrOf;
      if (isa<MemberExpr>(p)) {
        e = p;
        continue;
      }
      if (const auto* ce = dyn_cast<CallExpr>(p)) {
        const FunctionDecl* f = ce->getDirectCallee();
        if (f == nullptr) return true;
        for (unsigned i = 0; i < ce->getNumArgs() && i < f->getNumParams(); ++i)
          if (contains(ce->getArg(i), e)) {
            const QualType pt = f->getParamDecl(i)->getType();
            return pt->isReferenceType() && !pt.getNonReferenceType().isConstQualified();
          }
        return true;
      }
      return true;
    }
    return true;
  }

  // The variable (a single offset or a table of them) that an offsetof
  // initialises, through the arithmetic and the braces around it.
  const VarDecl* keeper_of(const Expr* oe) {
    DynTypedNode n = DynTypedNode::create(*oe);
    for (int depth = 0; depth < 12; ++depth) {
      auto ps = ctx_.getParents(n);
      if (ps.empty()) return nullptr;
      if (const auto* vd = ps[0].get<VarDecl>()) return vd;
      const Expr* pe = ps[0].get<Expr>();
      if (pe == nullptr) return nullptr;
      if (const auto* bo = dyn_cast<BinaryOperator>(pe); bo != nullptr && !bo->isAdditiveOp()) return nullptr;
      if (!isa<InitListExpr>(pe) && !isa<ImplicitCastExpr>(pe) && !isa<ParenExpr>(pe) && !isa<BinaryOperator>(pe) &&
          !isa<CStyleCastExpr>(pe) && !isa<CXXStaticCastExpr>(pe) && !isa<CXXFunctionalCastExpr>(pe) &&
          !isa<ConstantExpr>(pe))
        return nullptr;
      n = ps[0];
    }
    return nullptr;
  }
  // Whether every use of a kept offset goes into typed loads (directly, as
  // an element of a table, or through a further variable or a helper that
  // only loads).
  bool offset_var_only_read(const VarDecl* v, int depth) {
    if (depth > 3) return false;
    const auto it = refs_.refs.find(v->getCanonicalDecl());
    if (it == refs_.refs.end()) return true;
    for (const DeclRefExpr* r : it->second) {
      const Expr* e = r;
      bool ok = false;
      for (int k = 0; k < 12; ++k) {
        const Decl* d = nullptr;
        const Expr* p = parent_expr(e, nullptr, &d);
        if (p == nullptr) {
          if (const auto* vd = dyn_cast_or_null<VarDecl>(d)) ok = offset_var_only_read(vd, depth + 1);
          break;
        }
        if (isa<ParenExpr>(p) || isa<ImplicitCastExpr>(p) || isa<CStyleCastExpr>(p) || isa<CXXStaticCastExpr>(p) ||
            isa<CXXFunctionalCastExpr>(p) || isa<MemberExpr>(p)) {
          e = p;
          continue;
        }
        if (const auto* as = dyn_cast<ArraySubscriptExpr>(p)) {
          if (!contains(as->getBase(), e)) break;
          e = p;
          continue;
        }
        if (const auto* bo = dyn_cast<BinaryOperator>(p)) {
          if (!bo->isAdditiveOp()) break;
          e = p;
          continue;
        }
        if (const auto* ce = dyn_cast<CallExpr>(p)) {
          unsigned idx = ce->getNumArgs();
          for (unsigned i = 0; i < ce->getNumArgs(); ++i)
            if (contains(ce->getArg(i), e)) idx = i;
          ok = idx < ce->getNumArgs() && offset_use(ce, idx, 0) == Use::Read;
        }
        break;
      }
      if (!ok) return false;
    }
    return true;
  }

  // A memcpy source that is a record of the field's record type (a carry).
  bool same_record_source(const Expr* src, const FieldDecl* fd) {
    const std::string want = record_of(fd->getType());
    const Expr* s = src->IgnoreParenImpCasts();
    if (const auto* uo = dyn_cast<UnaryOperator>(s))
      if (uo->getOpcode() == UO_AddrOf) s = uo->getSubExpr()->IgnoreParenImpCasts();
    return record_of(s->getType()) == want;
  }

  // The use of an lvalue of the field (or of an element of it).
  void lvalue_use(const FieldDecl* fd, const Expr* e, const Expr* at) {
    for (int depth = 0; depth < 10; ++depth) {
      const Decl* d = nullptr;
      const Stmt* st = nullptr;
      const Expr* p = parent_expr(e, &st, &d);
      if (p == nullptr) {
        if (const auto* vd = dyn_cast_or_null<VarDecl>(d)) {
          const QualType t = vd->getType();
          if (t->isReferenceType() && !t.getNonReferenceType().isConstQualified()) {
            if (!is_record(fd)) {
              emit('W', fd, "ref", at);
              emit('R', fd, "-", at);
            }
            return;
          }
        }
        if (!is_record(fd)) emit('R', fd, "-", at);
        return;
      }
      if (isa<ParenExpr>(p)) {
        e = p;
        continue;
      }
      if (const auto* ic = dyn_cast<ImplicitCastExpr>(p)) {
        if (ic->getCastKind() == CK_ArrayToPointerDecay) {
          pointer_use(fd, ic, at);
          return;
        }
        if (ic->getCastKind() == CK_NoOp || ic->getCastKind() == CK_UncheckedDerivedToBase ||
            ic->getCastKind() == CK_DerivedToBase) {
          e = p;
          continue;
        }
        if (!is_record(fd)) emit('R', fd, "-", at);  // lvalue-to-rvalue and the like
        return;
      }
      if (const auto* as = dyn_cast<ArraySubscriptExpr>(p)) {
        if (as->getBase()->IgnoreParenImpCasts() == e->IgnoreParenImpCasts() || contains(as->getBase(), e)) {
          e = p;
          continue;
        }
        if (!is_record(fd)) emit('R', fd, "-", at);  // used as an index
        return;
      }
      if (isa<MemberExpr>(p)) return;  // a path into it: the inner field counts
      if (const auto* bo = dyn_cast<BinaryOperator>(p)) {
        const bool lhs = bo->getLHS()->IgnoreParens() == e->IgnoreParens();
        if (lhs && bo->isAssignmentOp()) {
          if (is_record(fd)) return;  // a whole record carried
          if (isa<CompoundAssignOperator>(bo)) {
            emit('W', fd, "compound", at);
            emit('R', fd, "-", at);
          } else {
            emit('W', fd, "assign", at);
          }
          return;
        }
        if (bo->getOpcode() == BO_Comma && !lhs) {
          e = p;
          continue;
        }
        if (!is_record(fd)) emit('R', fd, "-", at);
        return;
      }
      if (const auto* uo = dyn_cast<UnaryOperator>(p)) {
        if (uo->isIncrementDecrementOp()) {
          emit('W', fd, "incdec", at);
          emit('R', fd, "-", at);
          return;
        }
        if (uo->getOpcode() == UO_AddrOf) {
          pointer_use(fd, uo, at);
          return;
        }
        if (!is_record(fd)) emit('R', fd, "-", at);
        return;
      }
      if (const auto* co = dyn_cast<ConditionalOperator>(p)) {
        if (co->getCond() != e) {
          e = p;
          continue;
        }
        emit('R', fd, "-", at);
        return;
      }
      if (const auto* ce = dyn_cast<CallExpr>(p)) {
        call_arg(fd, ce, e, at, false);
        return;
      }
      if (isa<MaterializeTemporaryExpr>(p)) {
        e = p;
        continue;
      }
      if (const auto* il = dyn_cast<InitListExpr>(p)) {
        // An element of a braced list (the written form holds the field
        // itself): a non-const reference or pointer it initialises writes.
        const QualType t = init_target(il, e);
        const bool wr = !t.isNull() && ((t->isReferenceType() && !t.getNonReferenceType().isConstQualified()) ||
                                        (t->isPointerType() && !t->getPointeeType().isConstQualified() &&
                                         e->getType()->isArrayType()));
        if (wr) emit('W', fd, t->isReferenceType() ? "ref" : "ptr", at);
        if (!is_record(fd)) emit('R', fd, "-", at);
        return;
      }
      if (isa<CXXConstructExpr>(p) || isa<CXXTypeidExpr>(p)) {
        if (!is_record(fd)) emit('R', fd, "-", at);
        return;
      }
      if (isa<UnaryExprOrTypeTraitExpr>(p) || isa<DecltypeType>(p->getType().getTypePtr())) return;  // sizeof
      if (!is_record(fd)) emit('R', fd, "-", at);
      return;
    }
    if (!is_record(fd)) emit('R', fd, "-", at);
  }

  void classify(const FieldDecl* fd, const MemberExpr* me) { lvalue_use(fd, me, me); }

  ASTContext& ctx_;
  SourceManager& sm_;
  const RefIndex& refs_;
  std::string fn_;
  bool skip_ = false;
  bool sub_ = false;  // inside a callee looked at for a holder passed to it
  std::string call_where_;  // the call that handed the holder on
  int depth_ = 0;
  std::vector<std::pair<const Decl*, Target>> bind_;
  std::map<const ValueDecl*, LocalCopy> locals_;
};

class Consumer : public ASTConsumer {
 public:
  void HandleTranslationUnit(ASTContext& c) override {
    RefIndex refs;
    refs.TraverseDecl(c.getTranslationUnitDecl());
    Scan s(c, refs);
    s.TraverseDecl(c.getTranslationUnitDecl());
  }
};

class Action : public ASTFrontendAction {
 public:
  std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance&, llvm::StringRef) override {
    return std::make_unique<Consumer>();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qtx_write_scan QTX_SOURCE_DIR BUILD_DIR FILE...\n");
    return 2;
  }
  g_root = argv[1];
  if (g_root.back() != '/') g_root += '/';
  std::string err;
  auto db = tooling::CompilationDatabase::loadFromDirectory(argv[2], err);
  if (!db) {
    std::fprintf(stderr, "qtx_write_scan: %s\n", err.c_str());
    return 2;
  }
  std::vector<std::string> files(argv + 3, argv + argc);
  tooling::ClangTool tool(*db, files);
  // g++'s own options that clang does not take, and no object output.
  tooling::ArgumentsAdjuster strip = [](const tooling::CommandLineArguments& args, llvm::StringRef) {
    tooling::CommandLineArguments out;
    for (const std::string& a : args) {
      if (a.rfind("-flto", 0) == 0 || a == "-ffat-lto-objects" || a == "-fno-semantic-interposition" ||
          a.rfind("-W", 0) == 0 || a.rfind("-O", 0) == 0 || a.rfind("-fsanitize", 0) == 0)
        continue;
      out.push_back(a);
    }
    out.push_back("-w");
    return out;
  };
  tool.appendArgumentsAdjuster(tooling::getClangStripOutputAdjuster());
  tool.appendArgumentsAdjuster(strip);
  tool.appendArgumentsAdjuster(tooling::getInsertArgumentAdjuster("-resource-dir=" KORVA_CLANG_RESOURCE_DIR,
                                                                  tooling::ArgumentInsertPosition::END));
  tool.appendArgumentsAdjuster(tooling::getInsertArgumentAdjuster("-fsyntax-only", tooling::ArgumentInsertPosition::END));
  return tool.run(tooling::newFrontendActionFactory<Action>().get());
}
